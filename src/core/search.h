#pragma once
// Finding cards by partial keys: the keys typed in a search window's boxes, matched against the raw
// Windows-1252 bytes of every card in one sequential pass over the archive file.

#include "cardlayout.h"
#include "recordfile.h"
#include "searchtable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A key compiled for matching: its Windows-1252 bytes with A-Z folded to a-z.
class FoldedKey {
public:
    explicit FoldedKey(QByteArray folded);
    // True when the key occurs, A-Z folded, as a contiguous run in bytes[0, size).
    bool foundIn(const char* bytes, qsizetype size) const;

private:
    QByteArray m_key;
};

// The criteria of one search. A box counts when its text is not blank (codes up to 32 trimmed);
// its key is then the whole text as typed, spaces included, with A-Z folded to a-z. A card matches
// when every counted key occurs in its field, A-Z folded, up to the field's first zero byte.
// With no box counted every card matches.
class CardMatcher {
public:
    // `boxTexts` in box order; missing entries are blank boxes.
    CardMatcher(const SearchTable& table, const QStringList& boxTexts);

    int filledCount() const { return m_filled; }
    // A key holds a character that Windows-1252 cannot store: no card can hold it.
    bool findsNothing() const { return m_findsNothing; }
    // `card` points at one whole card of the table's layout.
    bool matches(const char* card) const;

private:
    struct Criterion {
        int offset;
        int width;
        FoldedKey key;
    };
    std::vector<Criterion> m_criteria; // cheapest fields first
    int m_filled = 0;
    bool m_findsNothing = false;
};

// A found card: its listing line and its 1-based number in the archive; when asked for, the excerpt
// of its first hit (hitExcerpt) and the year of its archive (searches over several years).
struct FoundCard {
    QString line;
    qint64 number;
    QString excerpt = {};
    int year = 0;
};

// Reads every whole card of an archive, front to back, in large blocks through one buffer, and hands
// each card to `visit` with its 1-based number. The file is opened with open-or-create (a missing
// archive is created empty) and closed on return; an incomplete tail is never read.
// With OpenMode::ReadExisting the archive is only read, and a missing one is an error.
// False when the file cannot be opened or read (the cards before the failure have been visited).
using CardVisitor = std::function<void(const char* card, qint64 number)>;
bool scanCards(const QString& path, const CardLayout& layout, const CardVisitor& visit,
               OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);

// scanCards in `parts` runs of whole cards at once (fewer when the archive has fewer cards), each run
// read on a thread of its own through a buffer of its own: run p, the p-th of equal shares of the
// cards in file order, goes to the visitor that makeVisitor(p) returns, which is called on that
// run's thread (run 0 on the caller's). `*lastCard` ends as the number of the last card of the
// unbroken stretch read from the start: a run that ends short (the file was shortened meanwhile) or
// fails ends it, and whatever a later run visited is to be dropped. False when the file cannot be
// opened or a run before that end could not be read (the cause in `error`).
bool scanCardsInParts(const QString& path, const CardLayout& layout, int parts,
                      const std::function<CardVisitor(int part)>& makeVisitor, qint64* lastCard,
                      OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);

// Which rule compares the boxes with the cards: the one every window starts with (a box's text found
// as typed, only A-Z folded) or the extended one of extendedsearch.h (accents, any word order, word
// forms, exclusions).
enum class SearchRule { Specified, Extended };

// The number of boxes that take part in a search under `rule`.
int filledBoxes(const SearchTable& table, const QStringList& boxTexts, SearchRule rule);

// The cards of the archive at `path` that match the box texts, in file order, into `found`.
bool findCards(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
               std::vector<FoundCard>& found, OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);
bool findCards(const QString& path, const SearchTable& table, const QStringList& boxTexts,
               std::vector<FoundCard>& found, OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);

// Which fields an excerpt may come from: any searched field, or only those the listing line does
// not show (the windows: a hit in the line itself needs no excerpt).
enum class ExcerptFields { Any, Hidden };

// findCards, each found card with the excerpt of its first hit in `excerpt`.
bool findCardsWithExcerpts(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
                           ExcerptFields fields, std::vector<FoundCard>& found, OpenMode mode = OpenMode::CreateMissing,
                           QString* error = nullptr);

// The excerpts of the hits in the found cards of one search: about kExcerptLength characters of a
// field around the first hit of its box, the hit between '[' and ']', line breaks and other codes up
// to 32 shown as one blank, "…" where the field goes on. The field is that of the first filled box
// (in box order) whose field the listing line does not show, else (ExcerptFields::Any) the first
// filled box; empty when no such box is filled or none hits.
class HitExcerpts {
public:
    HitExcerpts(const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
                ExcerptFields fields = ExcerptFields::Any);
    ~HitExcerpts();
    QString of(const char* card) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
constexpr int kExcerptLength = 120;

// The years of the yearly article archives ("2024.art") in `folder`, ascending. Every entry so named
// counts, whatever it is: the search that opens it tells a folder or a link in its place.
QList<int> yearArchivesIn(const QString& folder);
// What went wrong with one yearly archive of a search over several years.
struct YearProblem {
    int year;
    bool skipped;  // it could not be read (the cause says why) and was left out
    QString cause; // for a file that was read: it ends in a piece of a card, which was left out
};

// The search over the yearly archives `years` of `folder`, each only read (never created), its found
// cards tagged with their year, by year and then in listing order. A file that is not a regular file
// or cannot be read is left out and named in `problems`; one that ends in a piece of a card is
// searched up to its last whole card and named too. `excerpts` fills each card's excerpt.
// `progress`, when given, is told each year before it is searched (its place among `years`); when it
// answers false the search stops there and returns false, `found` holding the years already done.
using YearProgress = std::function<bool(int year, int index, int count)>;
bool searchYears(const QString& folder, const QList<int>& years, const QStringList& boxTexts, SearchRule rule,
                 std::optional<ExcerptFields> excerpts, std::vector<FoundCard>& found, QList<YearProblem>& problems,
                 const YearProgress& progress = {});

// A year as its archive is named: four digits ("0999", "2024").
QString yearText(int year);
// The yearly archive's file name: "2024.art".
QString yearArchiveName(int year);

// findCards, then the lines in listing order: what a search window lists.
bool searchArchive(const QString& path, const SearchTable& table, const QStringList& boxTexts, SearchRule rule,
                   std::vector<FoundCard>& found, OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);
bool searchArchive(const QString& path, const SearchTable& table, const QStringList& boxTexts,
                   std::vector<FoundCard>& found, OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);

// Card `number` (1-based) of an archive, read on its own into `card`. False when the file cannot be
// opened or holds no such card.
bool readCardAt(const QString& path, const CardLayout& layout, qint64 number, QByteArray& card,
                OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);
