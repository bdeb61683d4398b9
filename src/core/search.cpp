/*
 * Searches fixed-size card archives: typed box texts become A-Z-folded Windows-1252 keys, and a
 * scan reads the file in blocks, split into runs on several threads, handing each card to a
 * matcher. FoldedKey finds one key in a field, trying 32 or 16 start positions at once where the
 * processor allows and then byte by byte. findWith gives each run its own result list, then merges
 * them in file order and drops cards past the last unbroken stretch. HitExcerpts builds the
 * bracketed text around a card's first hit, and searchYears runs the same search over each yearly
 * archive of a folder.
 */
#include "search.h"

#include "codepage.h"
#include "cpufeatures.h"
#include "extendedsearch.h"
#include "io.h"
#include "listing.h"
#include "text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// Cards are read in blocks of about this size: large enough for few system calls, small enough that a
// block is still in the processor's cache while it is searched.
constexpr qint64 kBlockBytes = 1 << 20;

// The keys are folded with this same function when built, so a text byte and a key byte compare
// equal exactly when they match up to A-Z case.
inline unsigned char foldAZ(unsigned char b) {
    return text::lowerAZChar(b);
}

// Only a key byte that is a small letter gets the 0x20 mask below; any other byte must match the
// text exactly.
inline bool isLowerAZ(unsigned char b) {
    return b >= 'a' && b <= 'z';
}

// Only the text is folded here; `key` is already folded.
inline bool equalFolded(const unsigned char* text, const unsigned char* key, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (foldAZ(text[i]) != key[i])
            return false;
    return true;
}

#ifdef FOLIARIUM_AVX2_SEARCH
// FoldedKey::foundIn's candidate loop on 32 start positions at a time, for the processors that have
// AVX2 (asked once at run time): from `pos` on while a whole 32 bytes and the key's last byte fit,
// leaving `pos` where it stopped.
__attribute__((target("avx2"))) bool foundAvx2(const unsigned char* text, qsizetype size, const unsigned char* key,
                                               qsizetype k, qsizetype& pos) {
    // `first` and `last` are the folded key's first and last bytes; a start position is compared
    // whole only when both match.
    const unsigned char first = key[0];
    const unsigned char last = key[k - 1];
    // The bytes between the first and the last: none when k is 1 or 2, where the two end checks
    // decide alone.
    const qsizetype middle = k > 2 ? k - 2 : 0;
    const __m256i firstByte = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i lastByte = _mm256_set1_epi8(static_cast<char>(last));
    const __m256i firstCase = _mm256_set1_epi8(isLowerAZ(first) ? 0x20 : 0);
    const __m256i lastCase = _mm256_set1_epi8(isLowerAZ(last) ? 0x20 : 0);
    // The second load reads bytes pos+k-1 to pos+k+30, so the loop runs while pos+k+31 <= size:
    // with size 100 and k 5, pos 64 is the last block.
    for (; pos + 31 + k <= size; pos += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + pos));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + pos + k - 1));
        const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstCase), firstByte),
                                             _mm256_cmpeq_epi8(_mm256_or_si256(b, lastCase), lastByte));
        // Bit i set means start position pos+i matched at both ends.
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (equalFolded(text + pos + bit + 1, key + 1, middle))
                return true;
            // Clears the lowest set bit, moving to the next candidate in this block.
            mask &= mask - 1;
        }
    }
    return false;
}

#endif

} // namespace

FoldedKey::FoldedKey(QByteArray folded) : m_key(std::move(folded)) {}

bool FoldedKey::foundIn(const char* bytes, qsizetype size) const {
    const qsizetype k = m_key.size();
    // An empty key is found in any field, even an empty one.
    if (k == 0)
        return true;
    if (k > size)
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    const auto* key = reinterpret_cast<const unsigned char*>(m_key.constData());
    const unsigned char first = key[0];
    const unsigned char last = key[k - 1];
    const qsizetype middle = k > 2 ? k - 2 : 0;
    qsizetype pos = 0;
#ifdef FOLIARIUM_AVX2_SEARCH
    // foundAvx2 leaves `pos` at the first start it did not try, so the 16-byte loop and the byte
    // loop below go on from there without trying any position twice.
    if (cpu::hasAvx2() && foundAvx2(text, size, key, k, pos))
        return true;
#endif
#ifdef __SSE2__
    // Sixteen start positions at a time: a position is a candidate when both its first and its last
    // byte match the key's, a letter in either case (b | 0x20 equals a small letter only for that
    // letter and its capital). Candidates are then compared whole. Every load stays inside the text.
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(first));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(last));
    const __m128i firstCase = _mm_set1_epi8(isLowerAZ(first) ? 0x20 : 0);
    const __m128i lastCase = _mm_set1_epi8(isLowerAZ(last) ? 0x20 : 0);
    // Same bound as the 32-byte loop: the last byte of the second load is pos+k+14.
    for (; pos + 15 + k <= size; pos += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos + k - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstCase), firstByte),
                                          _mm_cmpeq_epi8(_mm_or_si128(b, lastCase), lastByte));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (equalFolded(text + pos + bit + 1, key + 1, middle))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    // Handles the starts left over by the block loops, and every start when neither is built in.
    for (; pos + k <= size; ++pos) {
        if (foldAZ(text[pos]) == first && foldAZ(text[pos + k - 1]) == last &&
            equalFolded(text + pos + 1, key + 1, middle))
            return true;
    }
    return false;
}

// Box i is compared with the field of table.boxes[i]; a missing or blank entry adds no criterion.
CardMatcher::CardMatcher(const SearchTable& table, const QStringList& boxTexts) {
    for (int i = 0; i < kCriterionBoxCount; ++i) {
        const QString typed = boxTexts.value(i);
        if (text::isBlank(typed))
            continue;
        // A box is counted even when its key cannot be encoded, so filledCount still reports it.
        ++m_filled;
        // A character the code page lacks is never stored in a card (its substitute is), so such a
        // key cannot occur in any field.
        if (!cp1252::canEncode(typed))
            m_findsNothing = true;
        // The key keeps spaces and everything else as typed; only A-Z is folded, byte by byte.
        QByteArray key = cp1252::fromUnicode(typed);
        for (char& c : key)
            c = static_cast<char>(foldAZ(static_cast<unsigned char>(c)));
        const FieldSpec& field = *table.boxes[size_t(i)].field;
        m_criteria.push_back({field.offset, field.width, FoldedKey(std::move(key))});
    }
    // All keys must hit, so the short fields are tried before the memos.
    std::stable_sort(m_criteria.begin(), m_criteria.end(),
                     [](const Criterion& x, const Criterion& y) { return x.width < y.width; });
}

bool CardMatcher::matches(const char* card) const {
    if (m_findsNothing)
        return false;
    for (const Criterion& c : m_criteria) {
        const char* field = card + c.offset;
        // Only the stored length of the field is searched, so a key never matches across its end.
        if (!c.key.foundIn(field, storedLength(field, c.width)))
            return false;
    }
    return true;
}

namespace {

// Reads cards [from, to) (0-based) of the open archive `fd` in blocks through a buffer of its own and
// hands each to `visit`. `*reached` ends as the number of cards read from `from` on; false with errno
// in `*failure` when a read fails. A short read (the file was shortened meanwhile) ends the run.
bool readRun(int fd, const CardLayout& layout, qint64 from, qint64 to, const CardVisitor& visit, qint64* reached,
             int* failure) {
    // With cards of 3000 bytes a block holds 349 cards (1,047,000 bytes); a card larger than a
    // block is still read one at a time.
    const qint64 cardsPerBlock = std::max<qint64>(1, kBlockBytes / layout.size);
    const qint64 blockBytes = cardsPerBlock * layout.size;
    std::unique_ptr<char[]> buffer(new char[size_t(blockBytes)]);
    qint64 done = from;
    *reached = 0;
    while (done < to) {
        const qint64 want = std::min(cardsPerBlock, to - done) * layout.size;
        // Offsets count from card 0, so card `done` starts at done * layout.size.
        const qint64 got = io::readAt(fd, buffer.get(), want, done * layout.size);
        if (got < 0) {
            *failure = errno;
            return false;
        }
        // A partial card at the end of a short read is not visited; integer division drops it.
        const qint64 whole = got / layout.size;
        for (qint64 i = 0; i < whole; ++i)
            visit(buffer.get() + i * layout.size, done + i + 1);
        done += whole;
        *reached = done - from;
        if (got < want)
            break; // the file was shortened meanwhile: its last whole card has been read
    }
    return true;
}

} // namespace

bool scanCards(const QString& path, const CardLayout& layout, const CardVisitor& visit, OpenMode mode, QString* error) {
    // A single run: the one visitor is handed to it, and lastCard is not looked at, since one run
    // has nothing after it to drop.
    qint64 lastCard = 0;
    return scanCardsInParts(
        path, layout, 1, [&](int) { return visit; }, &lastCard, mode, error);
}

bool scanCardsInParts(const QString& path, const CardLayout& layout, int parts,
                      const std::function<CardVisitor(int part)>& makeVisitor, qint64* lastCard, OpenMode mode,
                      QString* error) {
    *lastCard = 0;
    RecordFile file;
    if (!file.open(path, layout.size, mode, error))
        return false;
    const int fd = file.handle();
    // A count below zero is a failure already described in `error`; an empty archive is a success
    // with no card visited.
    const qint64 cards = file.count(error);
    if (cards <= 0)
        return cards == 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // No run is left empty: an archive of 1 card is read as one run however many parts are asked.
    parts = int(std::clamp<qint64>(parts, 1, cards));
    struct Run {
        qint64 from;
        qint64 to;
        qint64 reached = 0;
        int failure = 0;
        bool read = true;
    };
    std::vector<Run> runs;
    for (int p = 0; p < parts; ++p)
        runs.push_back({cards * p / parts, cards * (p + 1) / parts});
    const auto readPart = [&](int p) {
        Run& r = runs[size_t(p)];
        // makeVisitor is called inside readPart, that is on the run's own thread, so it may be
        // called by several threads at once.
        r.read = readRun(fd, layout, r.from, r.to, makeVisitor(p), &r.reached, &r.failure);
    };
    std::vector<std::thread> threads;
    // Runs from 1 on get threads; run 0 is read on the caller's thread meanwhile.
    for (int p = 1; p < parts; ++p)
        threads.emplace_back(readPart, p);
    readPart(0);
    // All threads are joined before the results of the runs are read.
    for (std::thread& t : threads)
        t.join();
    // The cards count up to the first part that failed or ended short: a later part may have read
    // cards beyond the end of a file shortened meanwhile, or after a failure.
    for (const Run& r : runs) {
        *lastCard = r.from + r.reached;
        if (!r.read) {
            if (error)
                *error = io::failureText(path, "read failed", r.failure);
            return false;
        }
        if (r.from + r.reached < r.to)
            break;
    }
    return true;
}

namespace {

// A search reads the archive in this many parts at once, each on a core of its own.
constexpr int kScanParts = 2;

// The found cards of one part of a scan, each built in the part's thread with a matcher (and an
// excerpt maker) of its own: the extended rule keeps the scratch of the card it matches.
template <typename Matcher>
bool findWith(const Matcher& matcher, const QString& path, const SearchTable& table, const QStringList& boxTexts,
              SearchRule rule, std::optional<ExcerptFields> excerpts, std::vector<FoundCard>& found, OpenMode mode,
              QString* error) {
    // `found` is cleared first, so on any failure it holds only this search's cards.
    found.clear();
    if (matcher.findsNothing()) {
        RecordFile file; // the archive is still opened (and made) as by any search
        return file.open(path, table.layout->size, mode, error);
    }
    // One list per run, so the threads never write to the same vector.
    std::vector<std::vector<FoundCard>> ofPart(kScanParts);
    qint64 lastCard = 0;
    const bool read = scanCardsInParts(
        path, *table.layout, kScanParts,
        [&](int part) -> CardVisitor {
            std::shared_ptr<const Matcher> own;
            // Run 0 always uses the caller's matcher; with the specified rule every run shares it,
            // since its matches is const.
            if constexpr (!std::is_same_v<Matcher, CardMatcher>) // the specified rule keeps no scratch
                if (part > 0)
                    own = std::make_shared<Matcher>(table, boxTexts);
            const Matcher* use = own ? own.get() : &matcher;
            std::shared_ptr<const HitExcerpts> hits;
            // Each run gets its own excerpt maker, built here on the run's thread.
            if (excerpts)
                hits = std::make_shared<HitExcerpts>(table, boxTexts, rule, *excerpts);
            std::vector<FoundCard>* out = &ofPart[size_t(part)];
            // The visitor holds the shared pointers, so the matcher and excerpt maker it uses live
            // as long as any copy of it.
            return [own, use, hits, out, &table](const char* card, qint64 number) {
                if (use->matches(card))
                    out->push_back({listingLine(table, card), number, hits ? hits->of(card) : QString()});
            };
        },
        &lastCard, mode, error);
    size_t total = 0;
    for (const std::vector<FoundCard>& part : ofPart)
        total += part.size();
    found.reserve(total);
    // Appending the runs in order gives file order, since the runs are consecutive; cards past
    // lastCard come from beyond a shortened end or a failure and are dropped.
    for (std::vector<FoundCard>& part : ofPart)
        for (FoundCard& f : part)
            if (f.number <= lastCard)
                found.push_back(std::move(f));
    // On a failed read `found` still holds the cards of the unbroken stretch before it.
    return read;
}

} // namespace

// A matcher is built only to count the boxes the rule takes part with.
int filledBoxes(const SearchTable& table, const QStringList& boxTexts, SearchRule rule) {
    if (rule == SearchRule::Extended)
        return ExtendedMatcher(table, boxTexts).filledCount();
    return CardMatcher(table, boxTexts).filledCount();
}

bool findCards(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
               std::vector<FoundCard>& found, OpenMode mode, QString* error) {
    if (rule == SearchRule::Extended)
        return findWith(ExtendedMatcher(table, boxTexts), path, table, boxTexts, rule, std::nullopt, found, mode,
                        error);
    return findWith(CardMatcher(table, boxTexts), path, table, boxTexts, rule, std::nullopt, found, mode, error);
}

bool findCards(const QString& path, const SearchTable& table, const QStringList& boxTexts,
               std::vector<FoundCard>& found, OpenMode mode, QString* error) {
    // Without a rule the specified one is used.
    return findCards(path, table, boxTexts, SearchRule::Specified, found, mode, error);
}

bool findCardsWithExcerpts(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
                           ExcerptFields fields, std::vector<FoundCard>& found, OpenMode mode, QString* error) {
    if (rule == SearchRule::Extended)
        return findWith(ExtendedMatcher(table, boxTexts), path, table, boxTexts, rule, fields, found, mode, error);
    return findWith(CardMatcher(table, boxTexts), path, table, boxTexts, rule, fields, found, mode, error);
}

struct HitExcerpts::Impl {
    // Held by reference: the table must outlive the excerpt maker.
    const SearchTable& table;
    QStringList boxTexts;
    SearchRule rule;
    std::vector<int> order; // the boxes to look in, hidden fields first
    std::unique_ptr<ExtendedMatcher> extended;
};

HitExcerpts::HitExcerpts(const SearchTable& table, const QStringList& boxTexts, SearchRule rule, ExcerptFields fields)
    : m(new Impl{table, boxTexts, rule, {}, {}}) {
    if (rule == SearchRule::Extended)
        m->extended = std::make_unique<ExtendedMatcher>(table, boxTexts);
    const auto shown = [&](int box) {
        for (const ListingColumn& c : table.listing)
            if (c.field == table.boxes[size_t(box)].field)
                return true;
        return false;
    };
    // Pass 0 collects the boxes whose field the listing does not show, pass 1 (only with Any) the
    // shown ones: boxes 0 shown and 1 hidden give [1] or [1, 0].
    for (int pass = 0; pass < (fields == ExcerptFields::Any ? 2 : 1); ++pass)
        for (int i = 0; i < kCriterionBoxCount; ++i)
            if (shown(i) == (pass == 1))
                m->order.push_back(i);
}

HitExcerpts::~HitExcerpts() = default;

QString HitExcerpts::of(const char* card) const {
    for (int box : m->order) {
        const FieldSpec& field = *m->table.boxes[size_t(box)].field;
        int start = -1;
        int length = 0;
        if (m->extended) {
            // Under the extended rule the matcher finds the hit and its length; a box with no hit
            // gives a negative start and is skipped below.
            const FieldHit hit = m->extended->firstHit(card, box);
            start = hit.start;
            length = hit.length;
        } else {
            const QString typed = m->boxTexts.value(box);
            if (text::isBlank(typed))
                continue;
            // The specified rule looks for the typed text itself in the field's text, both A-Z
            // lowered, and takes its length as typed.
            start = int(text::lowerAZ(fieldText(card, field)).indexOf(text::lowerAZ(typed)));
            length = int(typed.size());
        }
        if (start < 0)
            continue;
        const QString whole = fieldText(card, field);
        // The hit is centred: with kExcerptLength 120 and a 10-character hit the margin is 55, so
        // a hit at 30 shows characters 0 to 94.
        const int margin = std::max(0, (kExcerptLength - length) / 2);
        const int from = std::max(0, start - margin);
        const int to = std::min(int(whole.size()), start + length + margin);
        QString out;
        // A leading "…" marks field text cut off before the excerpt.
        if (from > 0)
            out += u'…';
        // Runs of codes up to 32 collapse into one blank, so line breaks do not break the
        // excerpt's single line.
        bool blank = false;
        for (int i = from; i < to; ++i) {
            // The brackets go by index, so they still surround the hit when its characters are
            // collapsed blanks.
            if (i == start)
                out += u'[';
            const QChar c = whole[i];
            if (c.unicode() <= 32) {
                if (!blank)
                    out += u' ';
                blank = true;
            } else {
                out += c;
                blank = false;
            }
            if (i == start + length - 1)
                out += u']';
        }
        if (to < whole.size())
            out += u'…';
        // Only the first box in `order` that hits gives the excerpt.
        return out;
    }
    return {};
}

bool searchYears(const QString& folder, const QList<int>& years, const QStringList& boxTexts, SearchRule rule,
                 std::optional<ExcerptFields> excerpts, std::vector<FoundCard>& found, QList<YearProblem>& problems,
                 const YearProgress& progress) {
    found.clear();
    problems.clear();
    // A trailing slash is added once, so "a" and "a/" both give "a/2024.art".
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (int index = 0; index < years.size(); ++index) {
        const int year = years[index];
        // Asked before each year, so cancelling leaves `found` with the years already searched and
        // that year untouched.
        if (progress && !progress(year, index, int(years.size())))
            return false;
        const QString path = base + yearArchiveName(year);
        QString cause;
        struct stat st {};
        // lstat does not follow links, so a link in the archive's place is named in `problems` and
        // never opened.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            cause = io::failureText(path, "lstat failed", errno);
        else if (!S_ISREG(st.st_mode))
            cause = path + (S_ISLNK(st.st_mode) ? QStringLiteral(": a link, not followed")
                                                : QStringLiteral(": not a regular file"));
        std::vector<FoundCard> ofYear;
        // The archive is opened only when lstat found a regular file, and with ReadExisting so a
        // missing one is never created.
        const bool read =
            cause.isEmpty() &&
            (excerpts ? findCardsWithExcerpts(path, kTrovaBibliografie, boxTexts, rule, *excerpts, ofYear,
                                              OpenMode::ReadExisting, &cause)
                      : findCards(path, kTrovaBibliografie, boxTexts, rule, ofYear, OpenMode::ReadExisting, &cause));
        if (!read) {
            problems.append({year, true, cause});
            continue;
        }
        // The size from lstat before the search: the reading ignores the partial tail, and this
        // only reports it without skipping the year.
        if (st.st_size % kArticolo.size != 0)
            problems.append({year, false, path + QStringLiteral(": ends in a piece of a card, left out")});
        // Each year is sorted on its own and appended, so results go by the order of `years`, then
        // listing order.
        sortListing(ofYear);
        for (FoundCard& f : ofYear) {
            f.year = year;
            found.push_back(std::move(f));
        }
    }
    return true;
}

QString yearText(int year) {
    // Padded to four digits with zeros: 999 gives "0999".
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString yearArchiveName(int year) {
    return yearText(year) + QStringLiteral(".art");
}

QList<int> yearArchivesIn(const QString& folder) {
    QList<int> years;
    const QDir dir(folder);
    // Only exactly four digits before ".art" count, so "24.art" or "2024.art.bak" are not listed.
    static const QRegularExpression name(QStringLiteral("^([0-9]{4})\\.art$"));
    const QStringList names =
        dir.entryList({QStringLiteral("*.art")}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : names) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch())
            years.append(m.captured(1).toInt());
    }
    // Directory order is not sorted, so the years are sorted here.
    std::sort(years.begin(), years.end());
    return years;
}

bool searchArchive(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
                   std::vector<FoundCard>& found, OpenMode mode, QString* error) {
    if (!findCards(path, table, boxTexts, rule, found, mode, error))
        return false;
    // The lines are sorted only after a successful search; on failure `found` keeps the cards in
    // file order.
    sortListing(found);
    return true;
}

bool searchArchive(const QString& path, const SearchTable& table, const QStringList& boxTexts,
                   std::vector<FoundCard>& found, OpenMode mode, QString* error) {
    return searchArchive(path, table, boxTexts, SearchRule::Specified, found, mode, error);
}

bool readCardAt(const QString& path, const CardLayout& layout, qint64 number, QByteArray& card, OpenMode mode,
                QString* error) {
    RecordFile file;
    if (!file.open(path, layout.size, mode, error))
        return false;
    const qint64 cards = file.count(error);
    // A negative count is a failure already described in `error`.
    if (cards < 0)
        return false;
    if (number < 1 || number > cards) {
        if (error)
            *error = QStringLiteral("%1: no card %2").arg(path).arg(number);
        return false;
    }
    // The seek is 0-based: card 1 is at position 0.
    return file.seek(number - 1, error) && file.read(card, error);
}
