// The card reader and the field conversions on any bytes and any text.
// An archive file of any content: the reader counts the whole cards, reads each back byte for byte
// (one at a time, in the sequential scan and in the export alike), gives each its listing line and
// ignores an incomplete tail. Every field reads as its bytes up to the first zero (all of them when
// there is none), which go back to the same bytes through the code page; storing the text again keeps
// it, cut to width - 1 bytes, with memo line breaks as CR LF pairs and the rest of the field zero.
// Any text an editor can hold: stored within the field's width, a memo's line breaks always as whole
// CR LF pairs, and a text the code page can hold comes back as it was.
#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/exporttable.h"
#include "core/listing.h"
#include "core/recordfile.h"
#include "core/search.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void failure(const char* what, const FieldSpec* field = nullptr) {
    std::fprintf(stderr, "%s%s%s\n", what, field ? ", field " : "", field ? field->name : "");
    std::abort();
}

const SearchTable& tableOf(unsigned index) {
    static const SearchTable* const kTables[] = {&kTrovaBibliografie, &kTrovaAutori, &kTrovaTestate};
    return *kTables[index % 3];
}

const ExportTable& exportOf(const CardLayout& layout) {
    return &layout == &kAutore ? kExpAutori : &layout == &kTestata ? kExpTestate : kExpBibliografie;
}

QByteArray trimmedBytes(const QByteArray& bytes) {
    qsizetype b = 0, e = bytes.size();
    while (b < e && static_cast<unsigned char>(bytes[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(bytes[e - 1]) <= 32)
        --e;
    return bytes.mid(b, e - b);
}

// The bytes of a field up to its first zero.
QByteArray storedBytes(const char* card, const FieldSpec& field) {
    const char* start = card + field.offset;
    const void* zero = std::memchr(start, 0, size_t(field.width));
    return QByteArray(start, zero ? static_cast<const char*>(zero) - start : field.width);
}

bool wholeLineBreaks(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

// Checks what storing `text` into a field gives; `stored` receives the field's bytes.
void checkStored(const QString& text, const FieldSpec& field, const CardLayout& layout, QByteArray& stored) {
    const QByteArray encoded = encodeField(text, field);
    if (encoded.size() > field.width - 1)
        failure("stored text longer than width - 1", &field);
    if (field.memo && !wholeLineBreaks(encoded))
        failure("a memo line break stored as half a CR LF pair", &field);
    QByteArray card(layout.size, '\x55');
    setFieldText(card, field, text);
    const QByteArray expected = encoded + QByteArray(field.width - encoded.size(), '\0');
    if (card.mid(field.offset, field.width) != expected)
        failure("the field holds other bytes than its stored text and zeros", &field);
    if (card.left(field.offset).count('\x55') != field.offset ||
        card.mid(field.offset + field.width).count('\x55') != layout.size - field.offset - field.width)
        failure("storing a field changed the bytes of another", &field);
    stored = encoded;
}

QString archivePath() {
    static const QString path = [] {
        QByteArray name = QDir::tempPath().toLocal8Bit() + "/foliarium-fuzz-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            failure("no temporary file");
        ::close(fd);
        static QByteArray removeAtExit = name;
        std::atexit([] { ::unlink(removeAtExit.constData()); });
        return QString::fromLocal8Bit(name);
    }();
    return path;
}

void checkArchive(const SearchTable& table, const QByteArray& content) {
    const CardLayout& layout = *table.layout;
    const QString path = archivePath();
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
        if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size())
            failure("cannot write the archive");
        ::close(fd);
    }
    const qint64 whole = content.size() / layout.size;
    RecordFile file;
    if (!file.open(path, layout.size))
        failure("cannot open the archive");
    if (file.count() != whole)
        failure("whole cards miscounted");
    QByteArray card;
    for (qint64 n = 0; n < whole; ++n) {
        if (!file.read(card))
            failure("a whole card could not be read");
        if (card != content.mid(n * layout.size, layout.size))
            failure("a card read back differs");
        if (listingLine(table, card.constData()).isEmpty())
            failure("a card without its listing line");
        for (const FieldSpec& field : layout.fields) {
            const QByteArray raw = storedBytes(card.constData(), field);
            const QString text = fieldText(card, field);
            if (text.size() != raw.size() || cp1252::fromUnicode(text) != raw)
                failure("a field does not read as its bytes up to the zero", &field);
            QByteArray stored;
            if (field.memo) {
                checkStored(memoFromStored(text), field, layout, stored);
                if (wholeLineBreaks(raw) && raw.size() < field.width && stored != raw)
                    failure("a memo with whole line breaks changed when stored again", &field);
            } else {
                checkStored(text, field, layout, stored);
                if (stored != raw.left(field.width - 1))
                    failure("a field stored again is not its text cut to width - 1", &field);
            }
        }
    }
    if (!file.atEnd())
        failure("an incomplete tail was read as a card");
    QByteArray beyond;
    if (file.read(beyond))
        failure("a read past the last whole card succeeded");
    file.close();

    qint64 visited = 0;
    const bool scanned = scanCards(path, layout, [&](const char* card, qint64 number) {
        if (number != ++visited ||
            std::memcmp(card, content.constData() + (number - 1) * layout.size, size_t(layout.size)) != 0)
            failure("the scan gave another card");
    });
    if (!scanned)
        failure("the scan failed");
    if (visited != whole)
        failure("the scan missed cards");

    // The export reads the same cards: each exported field as its bytes up to the zero, trimmed.
    const ExportTable& exportTable = exportOf(layout);
    ExportRows rows(exportTable);
    if (!rows.read(path) || rows.cards() != whole || rows.columns() != int(exportTable.columns.size()))
        failure("the export read other cards");
    const std::vector<const FieldSpec*> exported = exportedFields(exportTable);
    for (int n = 0; n < rows.cards(); ++n)
        for (int c = 0; c < rows.columns(); ++c)
            if (rows.field(n, c) !=
                trimmedBytes(storedBytes(content.constData() + qsizetype(n) * layout.size, *exported[size_t(c)])))
                failure("the export read a field otherwise", exported[size_t(c)]);
}

void checkText(const CardLayout& layout, const QString& text) {
    const QByteArray bytes = cp1252::fromUnicode(text);
    if (!cp1252::canEncode(cp1252::toUnicode(bytes)))
        failure("the code page gave bytes it cannot read back");
    if (cp1252::canEncode(text) && (bytes.size() != text.size() || cp1252::toUnicode(bytes) != text))
        failure("a text the code page holds did not come back");
    for (const FieldSpec& field : layout.fields) {
        QByteArray stored;
        checkStored(text, field, layout, stored);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    const SearchTable& table = tableOf(bytes[0] >> 1);
    if ((bytes[0] & 1) == 0) {
        checkArchive(table, QByteArray(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1)));
    } else {
        QString text(qsizetype((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(text.data(), bytes + 1, size_t(text.size()) * 2);
        checkText(*table.layout, text);
    }
    return 0;
}
