#pragma once
// Archives for benchmarks, made up on the spot: Italian-like words with accented letters, names of
// authors and newspapers, long memo texts with CR LF line breaks, and leftovers of older, longer texts
// after many fields' zero bytes, as years of editing leave them. The same seed gives the same file.

#include "core/search.h"

#include <QString>

#include <vector>

namespace benchdata {

// A word that about one memo text in a hundred holds: a memo key that finds some cards, not most.
inline constexpr const char* kRareWord = "Garibaldi";

// Writes `cards` cards to `path` (replacing the file). Returns false when the file cannot be written.
bool writeArticoli(const QString& path, int cards, unsigned seed = 1);
bool writeAutori(const QString& path, int cards, unsigned seed = 2);
bool writeTestate(const QString& path, int cards, unsigned seed = 3);

// `count` listing lines of made-up articles, in listing order (or as made, unsorted), as a search hands
// them to its list.
std::vector<FoundCard> articleListing(int count, bool sorted = true);

} // namespace benchdata
