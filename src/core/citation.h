#pragma once
// Article cards as the citation managers and writing tools read them: RIS, CSL-JSON and BibTeX, all in
// UTF-8, and one Italian citation line for the clipboard.
//
// What each entry carries: the title, the author, the source's name as the container title, the
// publication date, the site as URL, the synthesis as abstract, the genre as keyword, and the key
// "foliarium-YEAR-N" (N the card's number in the year's archive). Fields are trimmed; a line break
// inside one becomes a blank.
//
// The author's name is split into family and given name only where the card leaves no doubt:
//   "Rossi, Mario"  (one comma, text on both sides)      -> family "Rossi", given "Mario"
//   "M. Rossi", "Rossi M." (two words, one an initial)   -> the initial is the given name
// Any other name ("Mario Rossi" or "Rossi Mario" alike, a pen name, an editorial office) is written
// whole, as a literal name.
//
// DataPub "gg/mm/aaaa" (a real date) gives year, month and day. "mm/aaaa" and "aaaa" give what they
// say. Anything else gives no date at all; every date that is not a whole "gg/mm/aaaa" is also kept as
// typed in the entry's note, so nothing is lost and nothing is made up.

#include "cardlayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace citation {

enum class Format { Ris, CslJson, BibTex };
// "ris", "csljson", "bibtex" (any case); false for any other word.
bool formatNamed(QStringView word, Format* format);
// The usual file name suffix: "ris", "json", "bib".
QString suffixOf(Format format);

enum class SourceKind { Newspaper, Magazine };

struct Name {
    QString family;
    QString given;
    QString literal; // the whole name, when it is not split
    bool isEmpty() const { return family.isEmpty() && literal.isEmpty(); }
};
Name splitName(const QString& author);

struct PubDate {
    int year = 0; // 0: none
    int month = 0;
    int day = 0;
    QString asTyped; // the trimmed DataPub, kept for the note unless it is a whole date
    bool whole() const { return day > 0; }
};
PubDate parseDate(const QString& dataPub);

struct Article {
    QString key; // "foliarium-2024-3"
    QString title;
    Name author;
    QString authorText; // as on the card, trimmed
    QString source;
    PubDate date;
    QString url;
    QString abstract;
    QString genre;
    SourceKind kind = SourceKind::Newspaper;
};

// The names of the sources (folded: trimmed, A-Z case ignored) whose Tipologia or Periodicita in the
// sources' archive tell a magazine ("rivista", "settimanale", "mensile", ...) or a newspaper.
using SourceKinds = QHash<QString, SourceKind>;
QString sourceKey(const QString& sourceName);
// The kinds from the sources' archive at `path`; a missing archive gives no kinds and is no error.
bool readSourceKinds(const QString& path, SourceKinds* kinds, QString* error);

// An article card (kArticolo) of year `year`, number `number`.
Article articleOf(const char* card, int year, qint64 number, const SourceKinds& kinds = {});

// The text before the first entry, one entry (`first`: the first of the file), and the text after the
// last one.
QByteArray head(Format format);
QByteArray entry(Format format, const Article& article, bool first);
QByteArray tail(Format format, bool empty);

// The entries of every card of the yearly archive at `path`, handed to `write` one by one; `first` says
// whether none has been written yet (by this or an earlier year) and is updated. The caller writes
// head() and tail(). False when the archive cannot be read; the cause goes to `error`.
bool writeYear(const QString& path, int year, Format format, const SourceKinds& kinds,
               const std::function<void(const QByteArray&)>& write, bool* first, QString* error);

// The whole yearly archive at `archivePath` in `format` as the file `target`, replaced only once it is
// written whole. False with the cause in `error` when the archive cannot be read or the file written.
bool writeYearFile(const QString& target, const QString& archivePath, int year, Format format, const SourceKinds& kinds,
                   QString* error);

// "Autore, «Titolo», Testata, 5 marzo 2024": the parts the card has, a partial or unreadable date as
// typed.
QString italianCitation(const Article& article);
QString italianDate(const PubDate& date);

} // namespace citation
