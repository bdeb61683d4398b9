#include "cardjournal.h"

#include "io.h"
#include "littleendian.h"
#include "recordfile.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cardjournal {

namespace {

constexpr char kFileMagic[8] = {'F', 'O', 'L', 'S', 'T', 'O', 'R', 'I'};
constexpr char kEntryMagic[4] = {'S', 'C', 'H', 'D'};
constexpr quint32 kVersion = 1;
constexpr int kChecksumAt = 120;
constexpr int kAheadEntries = 32; // the room set aside at a time for the entries to come

bool refuse(QString* error, const QString& path, const char* what) {
    if (error)
        *error = path + QStringLiteral(": ") + QLatin1String(what);
    return false;
}

using littleendian::get;
using littleendian::put;

// A name cut to `width` bytes of UTF-8 at a character's start, zero-padded.
void putName(QByteArray& bytes, int at, int width, const QString& name) {
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > width) {
        int cut = width;
        while (cut > 0 && (uchar(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    bytes.replace(at, utf8.size(), utf8);
}

QString getName(const QByteArray& bytes, int at, int width) {
    const QByteArray field = bytes.mid(at, width);
    const qsizetype zero = field.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? field : field.left(zero));
}

const QString& userName() {
    static const QString name = [] {
        std::array<char, 4096> buffer{};
        struct passwd pw {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
            return QString::fromLocal8Bit(found->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}

// Where the next entry goes (after the last whole one, over an entry cut short), given the journal's
// size: -1 when the file has no whole header yet (a journal whose creation was cut short: it is
// written anew). Refuses a header that is not that of a journal of cards of this size.
bool nextEntryAt(int fd, const QString& path, int cardSize, qint64 size, qint64* at, QString* error) {
    if (size < kFileHeaderSize) {
        *at = -1;
        return true;
    }
    QByteArray header(kFileHeaderSize, Qt::Uninitialized);
    if (io::readAt(fd, header.data(), kFileHeaderSize, 0) != kFileHeaderSize)
        return io::failed(error, path, "read failed", errno ? errno : EIO);
    if (header != fileHeader(cardSize))
        return refuse(error, path, "not a card journal of this archive");
    *at = kFileHeaderSize + (size - kFileHeaderSize) / entrySize(cardSize) * entrySize(cardSize);
    return true;
}

// The bytes of the journal's last whole entry, unchecked; `found` false when there is none.
bool lastEntryBytes(int fd, const QString& path, int cardSize, QByteArray* bytes, bool* found, QString* error) {
    *found = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return io::failed(error, path, "cannot read its size", errno);
    qint64 end = 0;
    if (!nextEntryAt(fd, path, cardSize, st.st_size, &end, error))
        return false;
    if (end <= kFileHeaderSize)
        return true;
    bytes->resize(qsizetype(entrySize(cardSize)));
    const qint64 got = io::readAt(fd, bytes->data(), bytes->size(), end - bytes->size());
    if (got < 0)
        return io::failed(error, path, "read failed", errno);
    *found = got == bytes->size();
    return true;
}

} // namespace

QByteArray fileHeader(int cardSize) {
    QByteArray header(kFileHeaderSize, '\0');
    header.replace(0, 8, QByteArray(kFileMagic, 8));
    put<quint32>(header, 8, kVersion);
    put<quint32>(header, 12, quint32(cardSize));
    put<quint32>(header, 16, quint32(entrySize(cardSize)));
    return header;
}

// Opens the journal without following a link in its place and without waiting on a pipe; anything but
// a regular file is refused. `missing` tells a journal that does not exist (only when not creating).
bool openJournal(const QString& path, bool create, int* fd, bool* missing, QString* error) {
    *missing = false;
    const int flags = create ? O_RDWR | O_CREAT : O_RDONLY;
    const int opened = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (opened < 0) {
        const int err = errno;
        if (err == ENOENT && !create) {
            *missing = true;
            return true;
        }
        return io::failed(error, path, err == ELOOP ? "is a symbolic link" : "cannot open", err);
    }
    struct stat st {};
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(opened);
        return io::failed(error, path, "not a regular file", err);
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    return true;
}

QString pathFor(const QString& archivePath) {
    return archivePath + QStringLiteral(".storia");
}

// Eight bytes a step ("slicing by 8"): the checksum of every save costs a few microseconds, not the
// tens a byte-at-a-time table takes over two author cards.
quint32 crc32(const char* data, qint64 size, quint32 crc) {
    static const auto tables = [] {
        std::array<std::array<quint32, 256>, 8> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (quint32 i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    const auto* p = reinterpret_cast<const uchar*>(data);
    crc = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        const quint32 low = crc ^ qFromLittleEndian<quint32>(p);
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
              tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size > 0; --size, ++p)
        crc = tables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray encodeEntry(qint64 card, const QByteArray& before, const QByteArray& after) {
    QByteArray bytes(kEntryHeaderSize, '\0');
    bytes.replace(0, 4, QByteArray(kEntryMagic, 4));
    put<quint32>(bytes, 4, kVersion);
    put<quint64>(bytes, 8, quint64(card));
    put<qint64>(bytes, 16, QDateTime::currentMSecsSinceEpoch());
    putName(bytes, 24, kNameWidth, QSysInfo::machineHostName());
    putName(bytes, 24 + kNameWidth, kUserWidth, userName());
    bytes.append(before).append(after);
    put<quint32>(bytes, kChecksumAt, crc32(bytes.constData(), bytes.size()));
    return bytes;
}

bool decodeEntry(const QByteArray& bytes, int cardSize, Entry* entry) {
    if (bytes.size() != entrySize(cardSize) || !bytes.startsWith(QByteArray(kEntryMagic, 4)) ||
        get<quint32>(bytes, 4) != kVersion)
        return false;
    QByteArray zeroed = bytes;
    put<quint32>(zeroed, kChecksumAt, 0);
    if (crc32(zeroed.constData(), zeroed.size()) != get<quint32>(bytes, kChecksumAt))
        return false;
    entry->card = qint64(get<quint64>(bytes, 8));
    entry->msecs = get<qint64>(bytes, 16);
    entry->workstation = getName(bytes, 24, kNameWidth);
    entry->user = getName(bytes, 24 + kNameWidth, kUserWidth);
    entry->before = bytes.mid(kEntryHeaderSize, cardSize);
    entry->after = bytes.mid(kEntryHeaderSize + cardSize, cardSize);
    return entry->card > 0;
}

Writer::Writer(const QString& archivePath, int cardSize) : m_path(pathFor(archivePath)), m_cardSize(cardSize) {}

Writer::~Writer() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Writer::add(qint64 number, const QByteArray& before, const QByteArray& after, QString* error) {
    m_added = -1;
    bool missing = false;
    if (m_fd < 0 && !openJournal(m_path, true, &m_fd, &missing, error))
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return io::failed(error, m_path, "cannot read its size", errno);
    qint64 at = 0;
    if (!nextEntryAt(m_fd, m_path, m_cardSize, st.st_size, &at, error))
        return false;
    QByteArray bytes = encodeEntry(number, before, after);
    if (at < 0) { // a new journal: its header and the first entry in one write
        bytes.prepend(fileHeader(m_cardSize));
        at = 0;
    }
    // Room for the next entries is set aside ahead, without changing the file's size (which still
    // tells where the entries end): the flush of each entry then has no blocks to allocate. Where the
    // file system cannot, the entries simply take their blocks as they come.
    const qint64 end = at + bytes.size();
    if (qint64(st.st_blocks) * 512 < end + entrySize(m_cardSize))
        ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, off_t(at), off_t(kAheadEntries * entrySize(m_cardSize)));
    const char* what = nullptr;
    if (!io::writeAll(m_fd, bytes.constData(), bytes.size(), at))
        what = "write failed";
    else if (!io::flush(m_fd))
        what = "write not completed";
    if (what) {
        const int err = errno;
        // What was written is cut off again; were that refused, an entry cut short is not read, and
        // one that is whole but not flushed belongs to a card that was never written.
        if (::ftruncate(m_fd, off_t(at)) == 0)
            io::flush(m_fd);
        return io::failed(error, m_path, what, err);
    }
    m_added = at + bytes.size() - entrySize(m_cardSize);
    return true;
}

void Writer::takeBack() {
    if (m_fd >= 0 && m_added >= 0 && ::ftruncate(m_fd, off_t(m_added)) == 0)
        io::flush(m_fd);
    m_added = -1;
}

bool finishLastSave(int archiveFd, const QString& archivePath, int cardSize, bool write, qint64* torn, QString* error) {
    *torn = 0;
    const QString path = pathFor(archivePath);
    int fd = -1;
    bool missing = false;
    if (!openJournal(path, false, &fd, &missing, error))
        return false;
    if (missing)
        return true;
    QByteArray bytes;
    bool found = false;
    const bool read = lastEntryBytes(fd, path, cardSize, &bytes, &found, error);
    ::close(fd);
    if (!read || !found)
        return read;
    // The card is compared first, the checksum verified only when the card holds neither side: a
    // save looks at the last entry every time, and almost always finds its card whole.
    const qint64 number = qint64(get<quint64>(bytes, 8));
    struct stat st {};
    if (::fstat(archiveFd, &st) != 0)
        return io::failed(error, archivePath, "cannot read its size", errno);
    if (number < 1 || number > qint64(st.st_size) / cardSize)
        return true; // not a card of this file (never made shorter by the program, past its whole cards)
    const qint64 offset = (number - 1) * cardSize;
    QByteArray card(cardSize, Qt::Uninitialized);
    if (io::readAt(archiveFd, card.data(), cardSize, offset) != cardSize)
        return io::failed(error, archivePath, "read failed", errno ? errno : EIO);
    const QByteArrayView before(bytes.constData() + kEntryHeaderSize, cardSize);
    const QByteArrayView after(bytes.constData() + kEntryHeaderSize + cardSize, cardSize);
    Entry entry;
    if (card == before || card == after || !decodeEntry(bytes, cardSize, &entry))
        return true;
    *torn = entry.card;
    if (!write)
        return true;
    if (!io::writeAll(archiveFd, entry.after.constData(), cardSize, offset))
        return io::failed(error, archivePath, "write failed", errno);
    if (!io::flush(archiveFd))
        return io::failed(error, archivePath, "write not completed", errno);
    return true;
}

bool finishInterruptedSave(const QString& archivePath, int cardSize, qint64* finished, QString* error) {
    *finished = 0;
    struct stat st {};
    if (::lstat(QFile::encodeName(pathFor(archivePath)).constData(), &st) != 0 && errno == ENOENT)
        return true; // no journal: no card was ever saved over
    if (::lstat(QFile::encodeName(archivePath).constData(), &st) != 0 && errno == ENOENT)
        return true;
    qint64 torn = 0;
    {
        RecordFile reader;
        if (!reader.open(archivePath, cardSize, OpenMode::ReadExisting, error) ||
            !finishLastSave(reader.handle(), archivePath, cardSize, false, &torn, error))
            return false;
    }
    if (torn == 0)
        return true;
    RecordFile writer; // finishes it under the lock as it opens
    if (!writer.open(archivePath, cardSize, OpenMode::WriteExisting, error))
        return false;
    *finished = writer.finishedCard();
    return true;
}

} // namespace cardjournal
