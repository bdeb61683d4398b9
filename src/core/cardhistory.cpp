#include "cardhistory.h"

#include "cardjournal.h"
#include "io.h"
#include "recordfile.h"
#include "safefile.h"

#include <QHash>
#include <QtEndian>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace cardhistory {

namespace {

// An open journal, closed when it goes out of scope.
class JournalReader {
public:
    ~JournalReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Opens the journal of `archivePath` and checks its header; `entries` receives the number of whole
    // entries after it (0 for a missing journal, or one whose creation was cut short before its header).
    bool open(const QString& archivePath, int cardSize, qint64* entries, QString* error) {
        m_path = cardjournal::pathFor(archivePath);
        m_cardSize = cardSize;
        *entries = 0;
        bool missing = false;
        if (!cardjournal::openJournal(m_path, false, &m_fd, &missing, error))
            return false;
        if (missing)
            return true;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return io::failed(error, m_path, "cannot read its size", errno);
        m_size = st.st_size;
        if (m_size < cardjournal::kFileHeaderSize)
            return true;
        QByteArray header(cardjournal::kFileHeaderSize, Qt::Uninitialized);
        if (io::readAt(m_fd, header.data(), header.size(), 0) != header.size())
            return io::failed(error, m_path, "read failed", errno ? errno : EIO);
        if (header != cardjournal::fileHeader(cardSize)) {
            if (error)
                *error = m_path + QStringLiteral(": not a card journal of this archive");
            return false;
        }
        *entries = (m_size - cardjournal::kFileHeaderSize) / cardjournal::entrySize(cardSize);
        return true;
    }
    qint64 offsetOf(qint64 index) const {
        return cardjournal::kFileHeaderSize + index * cardjournal::entrySize(m_cardSize);
    }
    // The card number an entry names (unchecked), from its header alone.
    bool cardOf(qint64 index, qint64* card, QString* error) {
        char header[16];
        if (io::readAt(m_fd, header, sizeof header, offsetOf(index)) != qint64(sizeof header))
            return io::failed(error, m_path, "read failed", errno ? errno : EIO);
        *card = qint64(qFromLittleEndian<quint64>(header + 8));
        return true;
    }
    bool entryBytes(qint64 index, QByteArray* bytes, QString* error) {
        bytes->resize(qsizetype(cardjournal::entrySize(m_cardSize)));
        if (io::readAt(m_fd, bytes->data(), bytes->size(), offsetOf(index)) != bytes->size())
            return io::failed(error, m_path, "read failed", errno ? errno : EIO);
        return true;
    }
    qint64 size() const { return m_size; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_cardSize = 0;
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace

QString opening(const CardLayout& layout, const QByteArray& card, int chars) {
    QString text = fieldText(card, layout.fields.front()).simplified();
    if (text.size() > chars) {
        text.truncate(chars);
        text = text.trimmed() + QStringLiteral("...");
    }
    return text;
}

bool versions(const QString& archivePath, int cardSize, qint64 number, QList<Version>* out, QString* error) {
    out->clear();
    JournalReader journal;
    qint64 entries = 0;
    if (!journal.open(archivePath, cardSize, &entries, error))
        return false;
    QByteArray bytes;
    for (qint64 i = entries - 1; i >= 0; --i) {
        qint64 card = 0;
        if (!journal.cardOf(i, &card, error))
            return false;
        if (card != number)
            continue;
        cardjournal::Entry entry;
        if (!journal.entryBytes(i, &bytes, error))
            return false;
        if (!cardjournal::decodeEntry(bytes, cardSize, &entry) || entry.card != number)
            continue;
        out->append(Version{entry.msecs, entry.workstation, entry.user, entry.before});
    }
    return true;
}

bool compact(const QString& archivePath, int cardSize, int keep, Compaction* result, QString* error) {
    *result = Compaction{};
    if (keep < 0)
        keep = 0;
    // The archive's lock holds every save off; a save a crash left midway is finished first, as any
    // writer does, so that the entries dropped belong to cards that hold their new bytes.
    RecordFile archive;
    if (!archive.open(archivePath, cardSize, OpenMode::WriteExisting, error))
        return false;
    RecordFile::Lock lock(archive, error);
    if (!lock.held())
        return false;
    qint64 torn = 0;
    if (!cardjournal::finishLastSave(archive.handle(), archivePath, cardSize, true, &torn, error))
        return false;

    JournalReader journal;
    qint64 entries = 0;
    if (!journal.open(archivePath, cardSize, &entries, error))
        return false;
    result->bytesBefore = journal.size();
    // Which entries stay: from the newest back, the first `keep` of each card.
    QList<qint64> kept;
    QHash<qint64, int> seen;
    QByteArray bytes;
    for (qint64 i = entries - 1; i >= 0; --i) {
        cardjournal::Entry entry;
        if (!journal.entryBytes(i, &bytes, error))
            return false;
        if (!cardjournal::decodeEntry(bytes, cardSize, &entry))
            continue;
        ++result->entriesBefore;
        if (seen[entry.card]++ < keep)
            kept.prepend(i);
    }
    result->entriesAfter = kept.size();
    const qint64 keptSize = cardjournal::kFileHeaderSize + kept.size() * cardjournal::entrySize(cardSize);
    if (journal.size() == 0 || keptSize == journal.size()) { // no journal, or every entry stays
        result->bytesAfter = journal.size();
        return true;
    }
    SafeFileWriter writer(journal.path());
    if (!writer.open()) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    bool written = writer.write(cardjournal::fileHeader(cardSize));
    for (const qint64 i : std::as_const(kept)) {
        if (!written)
            break;
        if (!journal.entryBytes(i, &bytes, error))
            return false; // the writer is cancelled as it goes
        written = writer.write(bytes);
    }
    if (!written || !writer.commit()) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    result->bytesAfter = keptSize;
    return true;
}

} // namespace cardhistory
