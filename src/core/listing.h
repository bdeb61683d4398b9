#pragma once
// Listing lines: the one-line text that stands for a found card in a search window's list, their
// order, and finding a line in the list by a key.

#include "searchtable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

struct FoundCard;

// A field's text fitted to a column: trimmed (codes up to 32), then cut to `width` characters or
// filled with spaces to exactly `width`. kTrimmedOnly leaves the trimmed text as it is.
QString fitColumn(QStringView text, int width);

// The listing line of a card (one whole card of the table's layout). Widths count decoded characters.
QString listingLine(const SearchTable& table, const char* card);

// Listing order: code unit by code unit after mapping a-z to A-Z (nothing else folded); a line that is
// the start of another sorts first.
int compareListing(QStringView a, QStringView b);
inline bool listingLess(QStringView a, QStringView b) {
    return compareListing(a, b) < 0;
}

// Puts found cards in listing order; cards with equal lines keep their file order.
void sortListing(std::vector<FoundCard>& found);

// The key of a find in the list: the text as typed, A-Z mapped to a-z.
QString findKey(QStringView typed);

// True when the line holds the (already folded) key as a contiguous run, A-Z folded. An empty key is
// held by no line.
bool lineHolds(QStringView line, QStringView key);

// One press of "Trova": the line to select after looking for `typed` in `lines`.
// `selected` is the selected line (-1 for none: the first line is taken), `lastKey` the key of the
// previous find (findKey of its text, empty after the window is shown). A new key is looked for from
// the first line on, the first line included; the same key again from the line after the selected
// one, wrapping round, the selected line last. When no line holds the key the selection is returned
// unchanged. Returns -1 only for an empty list. The caller keeps findKey(typed) as the new last key.
int findInList(const QStringList& lines, int selected, QStringView typed, QStringView lastKey);
