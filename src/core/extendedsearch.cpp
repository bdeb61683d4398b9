/*
 * Matches cards against the extended search boxes. Each box's text is converted to Windows-1252,
 * folded, and split into word terms, quoted phrases, '-' exclusions and '*' prefixes. The
 * constructor turns the words into keys (stems, or the typed start for a prefix) and picks a short
 * raw start for each criterion. matches() first rejects cards whose raw bytes cannot contain some
 * start, using a vector scan followed by a check through the fold table. It then folds each field,
 * finds its words and their key bitmasks, and tests every term. firstHit maps the earliest match
 * back to raw byte positions. The scans write into the matcher's own buffers, so one matcher must
 * not scan two cards at once.
 */
#include "extendedsearch.h"

#include "cardlayout.h"
#include "codepage.h"
#include "cpufeatures.h"
#include "text.h"
#include "wordfold.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// wordfold's table, flat: one or two bytes per byte.
struct FlatFold {
    // to[b] holds the one or two bytes that b folds to, and length[b] says how many are used.
    char to[256][2];
    unsigned char length[256];
    FlatFold() {
        for (int b = 0; b < 256; ++b) {
            const std::string_view f = wordfold::folded(static_cast<unsigned char>(b));
            length[b] = static_cast<unsigned char>(f.size());
            to[b][0] = f[0];
            to[b][1] = f.size() > 1 ? f[1] : '\0';
        }
    }
};
const FlatFold& flatFold() {
    // Built once, on first use, from wordfold's table.
    static const FlatFold table;
    return table;
}

// The bytes of 0x80 and over whose folded form passes `wanted`.
template <typename Wanted> std::string highBytes(Wanted wanted) {
    // The constructor uses this to find the high bytes whose folded form starts with the first
    // letter of a raw start.
    const FlatFold& f = flatFold();
    std::string out;
    for (int b = 0x80; b < 256; ++b)
        if (wanted(std::string_view(f.to[b], f.length[b])))
            out += char(b);
    return out;
}

// True when the raw bytes from `i` on, folded, begin with `start`.
bool foldedStartsAt(const unsigned char* text, int size, int i, const std::string& start) {
    const FlatFold& f = flatFold();
    size_t matched = 0;
    // Each byte is expanded through the table and compared with start as it goes. The result is
    // false at the first mismatch, and also when the text ends before all of start is matched.
    for (; i < size && matched < start.size(); ++i) {
        const unsigned char b = text[i];
        for (int j = 0; j < f.length[b] && matched < start.size(); ++j)
            if (f.to[b][j] != start[matched++])
                return false;
    }
    return matched == start.size();
}

#ifdef FOLIARIUM_AVX2_SEARCH
// mayHold's candidate loop on 32 positions at a time, for the processors that have AVX2 (asked once
// at run time): from `pos` on while 33 bytes fit, leaving `pos` where it stopped.
__attribute__((target("avx2"))) bool mayHoldAvx2(const unsigned char* text, int size, const std::string& start,
                                                 const std::string& firstHigh, int& pos) {
    const __m256i want = _mm256_set1_epi8(start[0]);
    const __m256i wantNext = _mm256_set1_epi8(start[1]);
    // ORing in 0x20 lets an uppercase ASCII letter meet its lowercase form. Other bytes that this
    // maps onto the letter are only false candidates, and foldedStartsAt rejects them.
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    const __m256i zero = _mm256_setzero_si256();
    const bool everyHigh = firstHigh.size() > 16;
    __m256i high[16];
    const int highs = everyHigh ? 0 : int(firstHigh.size());
    for (int h = 0; h < highs; ++h)
        high[h] = _mm256_set1_epi8(firstHigh[size_t(h)]);
    // Each lane also reads the byte after it, so a block of 32 positions needs 33 bytes.
    for (; pos + 33 <= size; pos += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + pos));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + pos + 1));
        const __m256i next =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b, caseBit), wantNext), _mm256_cmpgt_epi8(zero, b));
        __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, caseBit), want), next);
        if (everyHigh)
            hit = _mm256_or_si256(hit, _mm256_cmpgt_epi8(zero, a));
        for (int h = 0; h < highs; ++h)
            hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(a, high[h]));
        // Each set bit is a candidate lane: ctz gives its offset, and mask & (mask - 1) clears it.
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        while (mask != 0) {
            if (foldedStartsAt(text, size, pos + __builtin_ctz(mask), start))
                return true;
            mask &= mask - 1;
        }
    }
    return false;
}

#endif

// True when the raw bytes, folded, may hold `start` (two letters or more) beginning at the first
// byte of some byte's form. Sixteen positions at a time (32 with AVX2), then the candidates are
// followed through the table.
bool mayHold(const unsigned char* text, int size, const std::string& start, const std::string& firstHigh) {
    const auto at = [&](int i) { return foldedStartsAt(text, size, i, start); };
    int pos = 0;
#ifdef FOLIARIUM_AVX2_SEARCH
    // The AVX2 loop leaves pos where it stopped, so the SSE2 loop and then the plain loop continue
    // from there without going back over any position.
    if (cpu::hasAvx2() && mayHoldAvx2(text, size, start, firstHigh, pos))
        return true;
#endif
#ifdef __SSE2__
    // A byte and the next: an ASCII byte folds only to itself in either case, so a candidate is the
    // first letter followed by the second letter or by a byte of 0x80 and over, or a byte of 0x80 and
    // over whose form starts with the first letter.
    const __m128i want = _mm_set1_epi8(start[0]);
    const __m128i wantNext = _mm_set1_epi8(start[1]);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i zero = _mm_setzero_si128();
    // The bytes of 0x80 and over that may stand at the first letter, one lane pattern each; past
    // sixteen of them, every such byte.
    const bool everyHigh = firstHigh.size() > 16;
    __m128i high[16];
    const int highs = everyHigh ? 0 : int(firstHigh.size());
    for (int h = 0; h < highs; ++h)
        high[h] = _mm_set1_epi8(firstHigh[size_t(h)]);
    for (; pos + 17 <= size; pos += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos + 1));
        // A byte of 0x80 and over after the first letter: rare enough to be followed up whatever it is.
        const __m128i next = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(b, caseBit), wantNext), _mm_cmplt_epi8(b, zero));
        __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, caseBit), want), next);
        if (everyHigh)
            hit = _mm_or_si128(hit, _mm_cmplt_epi8(a, zero));
        for (int h = 0; h < highs; ++h)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(a, high[h]));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask != 0) {
            if (at(pos + __builtin_ctz(mask)))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    // These are the positions the vector loops did not reach (all of them when there is no vector
    // loop). Each is checked through the table.
    for (; pos < size; ++pos)
        if (at(pos))
            return true;
    return false;
}

std::string foldedBytes(const QString& typed) {
    // A character the code page lacks stands for its close equivalent (ā -> a), as it would be stored.
    const QByteArray bytes = cp1252::fromUnicode(typed);
    std::string out;
    out.reserve(size_t(bytes.size()));
    for (char b : bytes)
        out += wordfold::folded(static_cast<unsigned char>(b));
    return out;
}

std::string collapsedBlanks(std::string_view s) {
    // Each run of blanks becomes one space, as scanField does with field text, so a phrase and the
    // field agree on spacing. A phrase that is only blanks becomes " " and is dropped by the
    // parser.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (wordfold::isBlank(s[i])) {
            if (out.empty() || out.back() != ' ')
                out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::vector<ExtendedTerm> parseExtendedBox(const QString& typed) {
    // For example, 'nero gatto*' gives two terms, and "gatto" is a prefix. An unquoted token
    // becomes one term, and all of its words must appear in a row (see termAt).
    const std::string s = foldedBytes(typed);
    std::vector<ExtendedTerm> terms;
    size_t i = 0;
    while (i < s.size()) {
        if (wordfold::isBlank(s[i])) {
            ++i;
            continue;
        }
        ExtendedTerm term;
        if (s[i] == '-') {
            term.excluded = true;
            ++i;
            if (i >= s.size() || wordfold::isBlank(s[i]))
                continue; // a lone "-" excludes nothing
        }
        if (s[i] == '"') {
            // An unclosed quote makes the phrase run to the end of the box.
            const size_t close = s.find('"', i + 1);
            const size_t end = close == std::string::npos ? s.size() : close;
            term.kind = ExtendedTerm::Kind::Phrase;
            term.phrase = collapsedBlanks(std::string_view(s).substr(i + 1, end - i - 1));
            i = close == std::string::npos ? s.size() : close + 1;
            if (!term.phrase.empty() && term.phrase != " ")
                terms.push_back(std::move(term));
            continue;
        }
        size_t end = i;
        // A token also stops at a quote, so 'ab"cd"' gives the word term ab and then the phrase
        // cd.
        while (end < s.size() && !wordfold::isBlank(s[end]) && s[end] != '"')
            ++end;
        const std::string_view token = std::string_view(s).substr(i, end - i);
        i = end;
        for (size_t w = 0; w < token.size();) {
            if (!wordfold::isWordByte(token[w])) {
                ++w;
                continue;
            }
            size_t e = w;
            while (e < token.size() && wordfold::isWordByte(token[e]))
                ++e;
            term.words.emplace_back(token.substr(w, e - w));
            w = e;
        }
        // The last word is a prefix only when the token's final byte is '*'.
        term.lastIsPrefix = !term.words.empty() && token.back() == '*';
        if (!term.words.empty())
            terms.push_back(std::move(term));
    }
    return terms;
}

ExtendedMatcher::ExtendedMatcher(const SearchTable& table, const QStringList& boxTexts, const char* stemmerName)
    : m_stemmer(std::make_unique<WordStemmer>(stemmerName)) {
    for (int i = 0; i < kCriterionBoxCount; ++i) {
        const std::vector<ExtendedTerm> parsed = parseExtendedBox(boxTexts.value(i));
        if (std::none_of(parsed.begin(), parsed.end(), [](const ExtendedTerm& t) { return !t.excluded; }))
            continue; // nothing to find: the box counts as empty
        const FieldSpec& field = *table.boxes[size_t(i)].field;
        Criterion c{i, field.offset, field.width, {}, {}};
        for (const ExtendedTerm& p : parsed) {
            Term t{p.excluded, p.kind == ExtendedTerm::Kind::Phrase, {}, p.phrase};
            for (size_t w = 0; w < p.words.size() && int(m_keys.size()) < kMaxExtendedKeys; ++w) {
                const bool prefix = p.lastIsPrefix && w + 1 == p.words.size();
                // A prefix word is kept as typed; every other word is stemmed, so it matches any
                // card word with the same stem.
                m_keys.push_back({prefix ? p.words[w] : m_stemmer->stem(p.words[w]), prefix});
                t.keys.push_back(int(m_keys.size()) - 1);
            }
            if (!t.phrase && t.keys.size() != p.words.size())
                continue; // past the last key: dropped whole
            c.terms.push_back(std::move(t));
        }
        ++m_filled;
        m_criteria.push_back(std::move(c));
    }
    // Criteria are sorted narrowest field first, and the stable sort keeps box order among fields
    // of equal width.
    std::stable_sort(m_criteria.begin(), m_criteria.end(),
                     [](const Criterion& x, const Criterion& y) { return x.width < y.width; });
    for (Criterion& c : m_criteria) {
        for (const Term& t : c.terms) {
            if (t.excluded || t.phrase)
                continue;
            // Only the first key of each included word term gives a raw start. Keys of one byte
            // give none, because mayHold needs two letters.
            const Key& key = m_keys[size_t(t.keys.front())];
            if (key.text.size() < 2)
                continue;
            // A prefix keeps its whole text. Any other key drops up to four trailing bytes but
            // keeps at least two: a key of 7 bytes keeps 3, and a key of 3 bytes keeps 2.
            const size_t kept = key.prefix
                                    ? key.text.size()
                                    : std::max<size_t>(2, key.text.size() - std::min<size_t>(4, key.text.size()));
            RawStart start{key.text.substr(0, std::min(kept, key.text.size())), {}};
            const char first = start.text[0];
            start.firstHigh = highBytes([&](std::string_view form) { return !form.empty() && form[0] == first; });
            c.starts.push_back(std::move(start));
        }
        // Within each criterion, the longest starts are tried first.
        std::stable_sort(c.starts.begin(), c.starts.end(),
                         [](const RawStart& x, const RawStart& y) { return x.text.size() > y.text.size(); });
    }
    // m_pairs records the first two bytes of each key and m_singles each one-byte key, so
    // keysOfWord can return 0 at once for a word that starts differently.
    for (const Key& key : m_keys) {
        const auto* t = reinterpret_cast<const unsigned char*>(key.text.data());
        if (key.text.size() >= 2)
            m_pairs.set(size_t(t[0]) * 256 + t[1]);
        else if (key.text.size() == 1)
            m_singles.set(t[0]);
    }
}

ExtendedMatcher::~ExtendedMatcher() = default;

void ExtendedMatcher::scanField(const char* field, int width, bool withSource) const {
    // Folds the stored field into m_text, with blank runs cut to one space. It records where each
    // word starts and ends, and with withSource the raw byte index of each folded byte, which
    // firstHit needs. It then works out each word's key bitmask.
    const int length = storedLength(field, width);
    m_text.clear();
    m_source.clear();
    m_word.clear();
    m_wordEnd.clear();
    m_wordKeys.clear();
    bool inWord = false;
    const FlatFold& fold = flatFold();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        for (int j = 0; j < fold.length[b]; ++j) {
            char c = fold.to[b][j];
            if (wordfold::isBlank(c)) {
                // A leading blank is kept as one space; a blank right after a space is dropped.
                if (!m_text.empty() && m_text.back() == ' ')
                    continue;
                c = ' ';
            }
            const bool word = wordfold::isWordByte(c);
            if (word && !inWord)
                m_word.push_back(std::uint32_t(m_text.size()));
            else if (!word && inWord)
                m_wordEnd.push_back(std::uint32_t(m_text.size()));
            inWord = word;
            m_text += c;
            if (withSource)
                m_source.push_back(i);
        }
    }
    if (inWord)
        m_wordEnd.push_back(std::uint32_t(m_text.size()));
    for (size_t w = 0; w < m_word.size(); ++w)
        m_wordKeys.push_back(keysOfWord(std::string_view(m_text).substr(m_word[w], m_wordEnd[w] - m_word[w])));
}

std::uint64_t ExtendedMatcher::keysOfWord(std::string_view word) const {
    // Bit k is set when the word meets key k: for a prefix key the word must start with its text,
    // for any other key its stem must equal the key. Each word is stemmed at most once, and the
    // result is cached in m_seen from card to card.
    const auto* w = reinterpret_cast<const unsigned char*>(word.data());
    if (!m_singles.test(w[0]) && (word.size() < 2 || !m_pairs.test(size_t(w[0]) * 256 + w[1])))
        return 0;
    const auto it = m_seen.find(word);
    if (it != m_seen.end())
        return it->second;
    std::uint64_t bits = 0;
    std::string stem;
    bool stemmed = false;
    for (size_t k = 0; k < m_keys.size(); ++k) {
        const Key& key = m_keys[k];
        if (key.prefix) {
            if (word.substr(0, key.text.size()) == key.text)
                bits |= std::uint64_t(1) << k;
            continue;
        }
        if (!stemmed) {
            stem = m_stemmer->stem(word);
            stemmed = true;
        }
        if (stem == key.text)
            bits |= std::uint64_t(1) << k;
    }
    m_seen.emplace(std::string(word), bits);
    return bits;
}

bool ExtendedMatcher::termAt(const Term& term, size_t firstWord) const {
    // The term's words must fall on consecutive words from firstWord on, with word j carrying key
    // j. For example, "vecchio mare" matches "vecchio mare" but not "vecchio grande mare".
    if (firstWord + term.keys.size() > m_word.size())
        return false;
    for (size_t j = 0; j < term.keys.size(); ++j)
        if (!(m_wordKeys[firstWord + j] >> term.keys[j] & 1))
            return false;
    return true;
}

bool ExtendedMatcher::holds(const Term& term) const {
    // A phrase is found as a substring of the folded text, so it can also match inside longer
    // words.
    if (term.phrase)
        return m_text.find(term.text) != std::string::npos;
    for (size_t w = 0; w < m_word.size(); ++w)
        if (termAt(term, w))
            return true;
    return false;
}

bool ExtendedMatcher::matches(const char* card) const {
    // First pass: the raw prefilter for every criterion, so a rejected card is never folded.
    for (const Criterion& c : m_criteria) {
        const int length = storedLength(card + c.offset, c.width);
        const auto* raw = reinterpret_cast<const unsigned char*>(card + c.offset);
        for (const RawStart& start : c.starts)
            if (!mayHold(raw, length, start.text, start.firstHigh))
                return false;
    }
    for (const Criterion& c : m_criteria) {
        scanField(card + c.offset, c.width, false);
        for (const Term& t : c.terms)
            if (holds(t) == t.excluded)
                return false;
    }
    return true;
}

FieldHit ExtendedMatcher::firstHit(const char* card, int box) const {
    // A box without a criterion gives an empty hit.
    const auto c = std::find_if(m_criteria.begin(), m_criteria.end(), [&](const Criterion& x) { return x.box == box; });
    if (c == m_criteria.end())
        return {};
    scanField(card + c->offset, c->width, true);
    size_t bestStart = std::string::npos, bestEnd = 0;
    // Every included term must be found, or the card gives no hit. The earliest start among them
    // wins; a word term's span ends at the end of its last word.
    for (const Term& t : c->terms) {
        if (t.excluded)
            continue;
        size_t start = std::string::npos, end = 0;
        if (t.phrase) {
            start = m_text.find(t.text);
            end = start + t.text.size();
        } else {
            for (size_t w = 0; w < m_word.size(); ++w)
                if (termAt(t, w)) {
                    start = m_word[w];
                    end = m_wordEnd[w + t.keys.size() - 1];
                    break;
                }
        }
        if (start == std::string::npos)
            return {}; // the box does not match this card
        if (start < bestStart) {
            bestStart = start;
            bestEnd = end;
        }
    }
    if (bestStart == std::string::npos || bestEnd <= bestStart)
        return {};
    FieldHit hit;
    // m_source maps folded offsets back to raw bytes. A raw byte that folds to two bytes fills two
    // entries with the same index, so the length reaches the raw byte behind the last folded byte.
    hit.start = m_source[bestStart];
    hit.length = m_source[bestEnd - 1] + 1 - hit.start;
    return hit;
}
