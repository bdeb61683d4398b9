/*
 * Checks an archive without writing to it. checkArchive first uses lstat to tell a missing path, a
 * link, a non-file or an unreadable entry, and returns early for each. Otherwise scanCards passes
 * each card to a callback. For every field of the layout, the callback counts a field whose stored
 * text fills its whole width, and counts the bytes that cp1252 marks undefined. The totals cover
 * the whole file, while findings stop at maxFindings. The file size taken after the scan gives the
 * tail past the last whole card.
 */
#include "archivecheck.h"

#include "codepage.h"
#include "recordfile.h"
#include "search.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A lookup of cp1252::isUndefined for all 256 byte values, built once on the first call through
// the static in countUndefined.
struct UndefinedTable {
    std::array<bool, 256> undefined{};
    UndefinedTable() {
        for (int b = 0; b < 256; ++b)
            undefined[size_t(b)] = cp1252::isUndefined(static_cast<unsigned char>(b));
    }
};

// The undefined bytes all have their high bit set: blocks of plain ASCII are passed over sixteen at a time.
int countUndefined(const unsigned char* text, qsizetype length) {
    static const UndefinedTable table;
    int count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= length; i += 16) {
        // movemask sets one bit for each of the 16 bytes whose high bit is set. If only byte 3 is
        // such a byte, mask is 0x8 and ctz gives 3.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))));
        while (mask != 0) {
            count += table.undefined[text[i + unsigned(__builtin_ctz(mask))]];
            // Clears the lowest set bit, so each high byte is looked up exactly once.
            mask &= mask - 1;
        }
    }
#endif
    // Handles the last length % 16 bytes, or all of them without SSE2.
    for (; i < length; ++i)
        count += table.undefined[text[i]];
    return count;
}

} // namespace

ArchiveHealth checkArchive(const QString& path, const CardLayout& layout, int maxFindings) {
    ArchiveHealth health;
    // The entry itself, not what a link in its place points to.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return health; // Missing
        health.state = ArchiveHealth::Unreadable;
        health.error = QString::fromLocal8Bit(std::strerror(errno));
        return health;
    }
    if (S_ISLNK(st.st_mode)) {
        health.state = ArchiveHealth::SymbolicLink;
        health.error = QFileInfo(path).symLinkTarget();
        return health;
    }
    if (!S_ISREG(st.st_mode)) {
        health.state = ArchiveHealth::NotAFile;
        return health;
    }
    auto keep = [&](const FieldFinding& finding) {
        if (qsizetype(health.findings.size()) < maxFindings)
            health.findings.push_back(finding);
    };
    qint64 read = 0;
    QString cause;
    const bool scanned = scanCards(
        path, layout,
        [&](const char* card, qint64 number) {
            // Keeps the last card's 1-based number, which becomes wholeCards.
            read = number;
            for (const FieldSpec& field : layout.fields) {
                const auto* start = reinterpret_cast<const unsigned char*>(card + field.offset);
                const qsizetype length = storedLength(card + field.offset, field.width);
                if (length == field.width) {
                    ++health.fieldsWithoutZero;
                    // Stores a pointer into layout.fields, so the layout must outlive the returned
                    // findings.
                    keep({FieldFinding::NoZeroByte, number, &field, 0});
                }
                if (const int undefined = countUndefined(start, length)) {
                    health.undefinedBytes += undefined;
                    ++health.fieldsWithUndefined;
                    keep({FieldFinding::UndefinedBytes, number, &field, undefined});
                }
            }
        },
        OpenMode::ReadExisting, &cause);
    if (!scanned) {
        health.state = ArchiveHealth::Unreadable;
        health.error = cause;
        return health;
    }
    health.wholeCards = read;
    health.sizeBytes = QFileInfo(path).size();
    // A 1000-byte file with 300-byte cards gives a tailBytes of 100.
    health.tailBytes = health.sizeBytes % layout.size;
    health.state = ArchiveHealth::Checked;
    return health;
}
