#pragma once
// The extended search rule, per criterion box, on folded text (wordfold.h):
// - a box holds terms separated by blanks; a term is a word, a prefix (a word ending in `*`), a run of
//   words joined by punctuation or an apostrophe (`l'economia`, `12/03/2021`: its words one after the
//   other), or a phrase in double quotes (a contiguous run of the folded text, any run of blanks equal
//   to one blank);
// - a term preceded by "-" excludes the cards whose field holds it;
// - words compare by their Italian stem (governi finds governo); prefixes compare as typed;
// - a box holding no term but exclusions (or nothing but blanks) counts as empty;
// - a card matches when, in every counted box, its field holds every term and no excluded one.

#include "searchtable.h"
#include "stemmer.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One box's text parsed into terms. Exposed so that the tests can look at the parse.
struct ExtendedTerm {
    enum class Kind { Words, Phrase };
    Kind kind = Kind::Words;
    bool excluded = false;
    std::vector<std::string> words; // Words: the folded words, in order
    bool lastIsPrefix = false;      // Words: the last word ended in '*'
    std::string phrase;             // Phrase: folded, blank runs made one blank
};
std::vector<ExtendedTerm> parseExtendedBox(const QString& typed);

// Where a box's first hit lies in its field: the byte offset from the field's start and the length
// in bytes (which are characters of the decoded text).
struct FieldHit {
    int start = -1;
    int length = 0;
    bool found() const { return start >= 0; }
};

class ExtendedMatcher {
public:
    // `boxTexts` in box order; missing entries are blank boxes. `stemmerName` names the Snowball
    // algorithm ("italian"); a name the library lacks leaves word forms off.
    ExtendedMatcher(const SearchTable& table, const QStringList& boxTexts, const char* stemmerName = "italian");
    ~ExtendedMatcher();

    int filledCount() const { return m_filled; }
    bool findsNothing() const { return false; }
    // Empty when word forms are on; else the one-line notice saying they are off.
    QString stemmerNotice() const { return m_stemmer->notice(); }
    // `card` points at one whole card of the table's layout. Not for use from two threads at once.
    bool matches(const char* card) const;
    // The first hit of box `box` (0-9) in the card's field: the first word or phrase of the box's
    // terms, in field order. Not found for a blank box or a card the box does not match.
    FieldHit firstHit(const char* card, int box) const;

private:
    struct Term {
        bool excluded;
        bool phrase;
        std::vector<int> keys; // Words: one key per word, in order
        std::string text;      // Phrase
    };
    // A start to look for in the raw bytes, with the bytes of 0x80 and over whose folded form starts
    // with its first letter.
    struct RawStart {
        std::string text;
        std::string firstHigh;
    };
    struct Criterion {
        int box;
        int offset;
        int width;
        std::vector<Term> terms;
        // The start of the first word of every term to find (for a stem, the stem less its last four
        // letters, but at least two; for a prefix, the prefix): the raw field must hold each, folded,
        // before it is folded and split at all. Longest first.
        std::vector<RawStart> starts;
    };
    struct Key {
        std::string text; // the stem, or the prefix as typed
        bool prefix;
    };

    // Folds the field and splits it into words; fills the scratch buffers. `withSource` also keeps
    // the field byte of each folded byte (for firstHit).
    void scanField(const char* field, int width, bool withSource) const;
    // Bit i set when the field word matches key i.
    std::uint64_t keysOfWord(std::string_view word) const;
    bool termAt(const Term& term, size_t firstWord) const;
    bool holds(const Term& term) const;

    std::vector<Criterion> m_criteria; // cheapest fields first
    std::vector<Key> m_keys;
    // The first two letters of every key, and the keys of one letter. A word can only match a key
    // that starts as it does: the Italian stemmer never changes a word's first two letters (its
    // regions start after them), and a prefix starts the word it finds. Other words are not looked up.
    std::bitset<256 * 256> m_pairs;
    std::bitset<256> m_singles;
    int m_filled = 0;
    std::unique_ptr<WordStemmer> m_stemmer;
    // Scratch of the card being matched, and the words already met with the keys they match.
    mutable std::string m_text;                // folded field, blank runs made one blank
    mutable std::vector<int> m_source;         // field byte of each byte of m_text
    mutable std::vector<std::uint32_t> m_word; // start of each word in m_text
    mutable std::vector<std::uint32_t> m_wordEnd;
    mutable std::vector<std::uint64_t> m_wordKeys;
    struct WordHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    mutable std::unordered_map<std::string, std::uint64_t, WordHash, std::equal_to<>> m_seen;
};

// The most keys (words of all the terms of all boxes) one search compares; words past it are dropped.
constexpr int kMaxExtendedKeys = 64;
