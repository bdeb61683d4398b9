#include "listing.h"

#include "codepage.h"
#include "search.h"
#include "text.h"

#include <algorithm>
#include <cstring>

namespace {

using text::lowerAZChar;
using text::upperAZChar;

// Appends a field fitted to a column, straight from the card's bytes: one byte is one character.
void appendColumn(QString& line, const char* card, const FieldSpec& field, int width) {
    const char* start = card + field.offset;
    const QByteArrayView stored = text::trimmedBytes(QByteArrayView(start, storedLength(start, field.width)));
    qsizetype take = stored.size();
    if (width != kTrimmedOnly && take > width)
        take = width;
    for (qsizetype i = 0; i < take; ++i)
        line.append(cp1252::toChar(static_cast<unsigned char>(stored[i])));
    if (width != kTrimmedOnly && take < width)
        line.append(QString(width - take, QLatin1Char(' ')));
}

} // namespace

QString fitColumn(QStringView text, int width) {
    QString fitted = text::trimmed(text);
    if (width == kTrimmedOnly)
        return fitted;
    if (fitted.size() > width)
        fitted.truncate(width);
    else if (fitted.size() < width)
        fitted.append(QString(width - fitted.size(), QLatin1Char(' ')));
    return fitted;
}

QString listingLine(const SearchTable& table, const char* card) {
    QString line;
    line.reserve(160);
    for (const ListingColumn& column : table.listing) {
        line.append(QLatin1String(column.label));
        appendColumn(line, card, *column.field, column.width);
    }
    line.squeeze(); // a long result keeps many lines: none of them holds more than its text
    return line;
}

int compareListing(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const char16_t ca = upperAZChar(pa[i]);
        const char16_t cb = upperAZChar(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sortListing(std::vector<FoundCard>& found) {
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundCard& x, const FoundCard& y) { return compareListing(x.line, y.line) < 0; });
}

QString findKey(QStringView typed) {
    return text::lowerAZ(typed);
}

bool lineHolds(QStringView line, QStringView key) {
    const qsizetype k = key.size();
    if (k == 0 || k > line.size())
        return false;
    const char16_t* l = line.utf16();
    const char16_t* kk = key.utf16();
    for (qsizetype start = 0; start + k <= line.size(); ++start) {
        qsizetype i = 0;
        while (i < k && lowerAZChar(l[start + i]) == kk[i])
            ++i;
        if (i == k)
            return true;
    }
    return false;
}

int findInList(const QStringList& lines, int selected, QStringView typed, QStringView lastKey) {
    const int count = int(lines.size());
    if (count == 0)
        return -1;
    const int current = (selected >= 0 && selected < count) ? selected : 0;
    const QString key = findKey(typed);
    if (key.isEmpty())
        return current;
    int start = current;
    if (key != lastKey) {
        start = 0;
        if (lineHolds(lines[0], key))
            return 0;
    }
    int i = start;
    do {
        i = (i + 1) % count;
        if (lineHolds(lines[i], key))
            return i;
    } while (i != start);
    return current;
}
