#include "listing.h"

#include "codepage.h"
#include "search.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using text::lowerAZChar;
using text::upperAZChar;

// From this many found cards on, a sort uses two cores.
constexpr std::size_t kSplitSortFrom = 256;

// The characters of the 256 bytes of Windows-1252.
struct ByteChars {
    char16_t of[256];
    ByteChars() {
        for (int b = 0; b < 256; ++b)
            of[b] = cp1252::toChar(static_cast<unsigned char>(b)).unicode();
    }
};

// Writes a field fitted to a column at `out`, straight from the card's bytes (one byte is one
// character); returns the end of what was written.
char16_t* putColumn(char16_t* out, const char* card, const FieldSpec& field, int width) {
    static const ByteChars chars;
    const char* start = card + field.offset;
    const QByteArrayView stored = text::trimmedBytes(QByteArrayView(start, storedLength(start, field.width)));
    qsizetype take = stored.size();
    if (width != kTrimmedOnly && take > width)
        take = width;
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
    for (qsizetype i = 0; i < take; ++i)
        *out++ = chars.of[bytes[i]];
    if (width != kTrimmedOnly)
        for (qsizetype i = take; i < width; ++i)
            *out++ = u' ';
    return out;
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
    // Written into a scratch buffer of the thread, then copied once into a string of its exact size: a
    // long result keeps many lines, and none of them holds more than its text.
    thread_local std::vector<char16_t> scratch;
    size_t most = 0;
    for (const ListingColumn& column : table.listing)
        most += std::strlen(column.label) + size_t(column.width == kTrimmedOnly ? column.field->width : column.width);
    if (scratch.size() < most)
        scratch.resize(most);
    char16_t* const begin = scratch.data();
    char16_t* out = begin;
    for (const ListingColumn& column : table.listing) {
        for (const char* l = column.label; *l; ++l)
            *out++ = char16_t(static_cast<unsigned char>(*l));
        out = putColumn(out, card, *column.field, column.width);
    }
    return QString(reinterpret_cast<const QChar*>(begin), out - begin);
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
    // Sorted as keys, not as cards: each line's first twelve code units, A-Z folded, packed in three
    // integers that settle most comparisons, then the whole line, then the file order (so no two keys
    // are equal); the cards are moved once, into their places, at the end. A long list is keyed and
    // sorted in two halves at once, on two cores, and the halves merged.
    constexpr int kHeadUnits = 12;
    struct Entry {
        std::uint64_t head[kHeadUnits / 4];
        std::uint32_t index;
    };
    const auto less = [&](const Entry& x, const Entry& y) {
        for (int h = 0; h < kHeadUnits / 4; ++h)
            if (x.head[h] != y.head[h])
                return x.head[h] < y.head[h];
        const int c = compareListing(found[x.index].line, found[y.index].line);
        return c != 0 ? c < 0 : x.index < y.index;
    };
    std::vector<Entry> order(found.size());
    const auto keyAndSort = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const auto* line = reinterpret_cast<const char16_t*>(found[i].line.utf16());
            const qsizetype size = found[i].line.size();
            Entry& e = order[i];
            e.index = std::uint32_t(i);
            for (qsizetype c = 0; c < kHeadUnits; ++c)
                e.head[c / 4] = e.head[c / 4] << 16 | (c < size ? upperAZChar(line[c]) : 0u);
        }
        std::sort(order.begin() + std::ptrdiff_t(from), order.begin() + std::ptrdiff_t(to), less);
    };
    const std::size_t half = found.size() / 2;
    if (found.size() >= kSplitSortFrom) {
        std::thread second(keyAndSort, half, found.size());
        keyAndSort(0, half);
        second.join();
        std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(half), order.end(), less);
    } else {
        keyAndSort(0, found.size());
    }
    std::vector<FoundCard> sorted;
    sorted.reserve(found.size());
    for (const Entry& e : order)
        sorted.push_back(std::move(found[e.index]));
    found.swap(sorted);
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
