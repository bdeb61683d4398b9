/*
 * Turns article cards into citation entries in RIS, CSL-JSON or BibTeX, and into one Italian
 * citation line. articleOf reads a card into an Article: splitName splits the author, parseDate
 * reads DataPub, and a SourceKinds table filled by readSourceKinds gives the source's kind. entry
 * picks one writer per format, while head and tail frame the entries, which only CSL-JSON needs.
 * The shared first flag decides whether a comma goes before a CSL-JSON entry. writeYear runs every
 * card of a yearly archive through this chain, and writeYearFile adds head and tail and replaces
 * the target only once everything is written.
 */
#include "citation.h"

#include "cardexport.h"
#include "safefile.h"
#include "search.h"
#include "text.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace citation {

using text::trimmed;
using text::upperAZ;

namespace {

// The name must be one of kArticolo's fields, since the result of field() is dereferenced without
// a check.
const FieldSpec& articleField(const char* name) {
    return *kArticolo.field(QString::fromLatin1(name));
}

// A field as one line: trimmed, every line break and other code below 32 a blank.
QString lineOf(const char* card, const char* name) {
    // A CR LF pair inside a field becomes two blanks here, and only the ends are trimmed
    // afterwards.
    QString text = fieldText(card, articleField(name));
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return trimmed(text);
}

// A single letter counts as an initial with or without its period: "M." and "M" do, "Ma." does
// not.
bool isInitial(QStringView word) {
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    return word.size() == 1 && word.front().isLetter();
}

const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// Only a date that is not whole but was typed gets a note. For example, "03/2024" gives "Data di
// pubblicazione: 03/2024", while "05/03/2024" and a blank DataPub give nothing, so the note field
// is left out.
QString noteOf(const Article& a) {
    if (a.date.whole() || a.date.asTyped.isEmpty())
        return {};
    return QStringLiteral("Data di pubblicazione: %1").arg(a.date.asTyped);
}

// --- RIS: "XY  - value" lines ended by CR LF, each record closed by "ER  - ".

void risLine(QByteArray& out, const char* tag, const QString& value) {
    // Empty values write no line, so a card field that is blank simply does not appear in the
    // record.
    if (value.isEmpty())
        return;
    out += tag;
    out += "  - ";
    out += value.toUtf8();
    out += "\r\n";
}

QString risName(const Name& n) {
    if (!n.literal.isEmpty())
        return n.literal;
    return n.family + QStringLiteral(", ") + n.given;
}

// Every record has TY, LA and the closing ER line. Every other tag appears only when its value is
// present.
QByteArray risEntry(const Article& a) {
    QByteArray out;
    risLine(out, "TY", a.kind == SourceKind::Magazine ? QStringLiteral("MGZN") : QStringLiteral("NEWS"));
    risLine(out, "ID", a.key);
    risLine(out, "TI", a.title);
    if (!a.author.isEmpty())
        risLine(out, "AU", risName(a.author));
    risLine(out, "T2", a.source);
    if (a.date.year > 0) {
        risLine(out, "PY", QString::number(a.date.year));
        // DA keeps the slashes of missing parts. Year 2024 with month 3 and no day gives
        // "2024/03//", and a bare year gives "2024///".
        QString da = QString::number(a.date.year) + QLatin1Char('/');
        if (a.date.month > 0)
            da += QStringLiteral("%1").arg(a.date.month, 2, 10, QLatin1Char('0'));
        da += QLatin1Char('/');
        if (a.date.day > 0)
            da += QStringLiteral("%1").arg(a.date.day, 2, 10, QLatin1Char('0'));
        da += QLatin1Char('/');
        risLine(out, "DA", da);
    }
    risLine(out, "UR", a.url);
    risLine(out, "AB", a.abstract);
    risLine(out, "KW", a.genre);
    risLine(out, "N1", noteOf(a));
    risLine(out, "LA", QStringLiteral("it"));
    out += "ER  - \r\n\r\n";
    return out;
}

// --- CSL-JSON: an array of objects.

void jsonMember(QByteArray& out, const char* name, const QString& value) {
    if (value.isEmpty())
        return;
    out += ",\n    \"";
    out += name;
    out += "\": ";
    cardexport::appendJsonString(out, value);
}

// Only the first entry of the file goes without a leading comma. head "[" followed by two entries
// and tail gives "[\n  {...},\n  {...}\n]\n".
QByteArray cslEntry(const Article& a, bool first) {
    QByteArray out = first ? "\n  {\n    \"id\": " : ",\n  {\n    \"id\": ";
    cardexport::appendJsonString(out, a.key);
    out += ",\n    \"type\": ";
    out += a.kind == SourceKind::Magazine ? "\"article-magazine\"" : "\"article-newspaper\"";
    jsonMember(out, "title", a.title);
    // The author is an array of one object. It holds either "literal" or both "family" and
    // "given", never all three.
    if (!a.author.isEmpty()) {
        out += ",\n    \"author\": [{";
        if (!a.author.literal.isEmpty()) {
            out += "\"literal\": ";
            cardexport::appendJsonString(out, a.author.literal);
        } else {
            out += "\"family\": ";
            cardexport::appendJsonString(out, a.author.family);
            out += ", \"given\": ";
            cardexport::appendJsonString(out, a.author.given);
        }
        out += "}]";
    }
    jsonMember(out, "container-title", a.source);
    // date-parts lists only the parts that are set: [[2024]], [[2024, 3]] or [[2024, 3, 5]].
    // parseDate never sets a day without a month.
    if (a.date.year > 0) {
        out += ",\n    \"issued\": {\"date-parts\": [[" + QByteArray::number(a.date.year);
        if (a.date.month > 0)
            out += ", " + QByteArray::number(a.date.month);
        if (a.date.day > 0)
            out += ", " + QByteArray::number(a.date.day);
        out += "]]}";
    }
    jsonMember(out, "URL", a.url);
    jsonMember(out, "abstract", a.abstract);
    jsonMember(out, "keyword", a.genre);
    jsonMember(out, "note", noteOf(a));
    jsonMember(out, "language", QStringLiteral("it"));
    out += "\n  }";
    return out;
}

// --- BibTeX: @article entries with langid italian (so no reader recases the titles); text escaped for
// TeX.

QString texEscaped(const QString& text) {
    // TeX's special characters get escaped one by one, and every other character is copied
    // unchanged, accents included.
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\textbackslash{}");
            break;
        case '{':
            out += QStringLiteral("\\{");
            break;
        case '}':
            out += QStringLiteral("\\}");
            break;
        case '&':
            out += QStringLiteral("\\&");
            break;
        case '%':
            out += QStringLiteral("\\%");
            break;
        case '$':
            out += QStringLiteral("\\$");
            break;
        case '#':
            out += QStringLiteral("\\#");
            break;
        case '_':
            out += QStringLiteral("\\_");
            break;
        case '~':
            out += QStringLiteral("\\textasciitilde{}");
            break;
        case '^':
            out += QStringLiteral("\\textasciicircum{}");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A URL is verbatim in BibTeX: only what would unbalance the braces, and blanks, are percent-encoded.
QString urlEscaped(const QString& url) {
    QString out = url;
    out.replace(QLatin1Char('{'), QStringLiteral("%7B"));
    out.replace(QLatin1Char('}'), QStringLiteral("%7D"));
    out.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    out.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return out;
}

void bibField(QByteArray& out, const char* name, const QString& value) {
    if (value.isEmpty())
        return;
    out += ",\n  ";
    out += name;
    out += " = {";
    out += value.toUtf8();
    out += '}';
}

QByteArray bibEntry(const Article& a) {
    // The key is written as it is, without TeX escaping, because it is used as an identifier and
    // not as text.
    QByteArray out = "@article{" + a.key.toUtf8();
    bibField(out, "title", texEscaped(a.title));
    // A literal name goes inside an extra pair of braces so that BibTeX keeps it as one unit and
    // does not split it into family and given names.
    if (!a.author.isEmpty())
        bibField(out, "author",
                 a.author.literal.isEmpty()
                     ? texEscaped(a.author.family) + QStringLiteral(", ") + texEscaped(a.author.given)
                     : QLatin1Char('{') + texEscaped(a.author.literal) + QLatin1Char('}'));
    bibField(out, "journaltitle", texEscaped(a.source));
    bibField(out, "journal", texEscaped(a.source));
    if (a.kind == SourceKind::Magazine)
        bibField(out, "entrysubtype", QStringLiteral("magazine"));
    else
        bibField(out, "entrysubtype", QStringLiteral("newspaper"));
    if (a.date.year > 0)
        bibField(out, "year", QString::number(a.date.year));
    if (a.date.month > 0)
        bibField(out, "month", QString::number(a.date.month));
    if (a.date.day > 0)
        bibField(out, "day", QString::number(a.date.day));
    // The URL is not TeX-escaped, only percent-encoded: "a b{c}" becomes "a%20b%7Bc%7D".
    bibField(out, "url", urlEscaped(a.url));
    bibField(out, "abstract", texEscaped(a.abstract));
    bibField(out, "keywords", texEscaped(a.genre));
    bibField(out, "note", texEscaped(noteOf(a)));
    bibField(out, "langid", QStringLiteral("italian"));
    out += "\n}\n\n";
    return out;
}

} // namespace

// On false, *format is left as it was, so the caller can preset a default.
bool formatNamed(QStringView word, Format* format) {
    if (word.compare(QLatin1String("ris"), Qt::CaseInsensitive) == 0)
        *format = Format::Ris;
    else if (word.compare(QLatin1String("csljson"), Qt::CaseInsensitive) == 0)
        *format = Format::CslJson;
    else if (word.compare(QLatin1String("bibtex"), Qt::CaseInsensitive) == 0)
        *format = Format::BibTex;
    else
        return false;
    return true;
}

QString suffixOf(Format format) {
    switch (format) {
    case Format::Ris:
        return QStringLiteral("ris");
    case Format::CslJson:
        return QStringLiteral("json");
    case Format::BibTex:
        return QStringLiteral("bib");
    }
    // Reached only for a value outside the three enumerators. It gives an empty suffix.
    return {};
}

Name splitName(const QString& author) {
    const QString whole = trimmed(author).simplified();
    Name n;
    if (whole.isEmpty())
        return n;
    // "Rossi, Mario" takes this path. "Rossi," or "Rossi, " falls through, because one side would
    // be empty.
    if (whole.count(QLatin1Char(',')) == 1) {
        const qsizetype comma = whole.indexOf(QLatin1Char(','));
        const QString family = whole.left(comma).trimmed();
        const QString given = whole.mid(comma + 1).trimmed();
        if (!family.isEmpty() && !given.isEmpty()) {
            n.family = family;
            n.given = given;
            return n;
        }
    }
    const QStringList words = whole.split(QLatin1Char(' '));
    // "M. Rossi" yields given "M." and family "Rossi". "Mario Rossi" (no initial) and "M. R." (two
    // initials) both stay literal.
    if (words.size() == 2 && isInitial(words[0]) != isInitial(words[1])) {
        const int given = isInitial(words[0]) ? 0 : 1;
        n.given = words[given];
        n.family = words[1 - given];
        return n;
    }
    n.literal = whole;
    return n;
}

PubDate parseDate(const QString& dataPub) {
    PubDate d;
    d.asTyped = trimmed(dataPub);
    // The three patterns are tried in order, and a text matching one of them but holding an
    // impossible value gives no date. "31/02/2024" fails QDate's check and "13/2024" fails the
    // month range, and both keep only asTyped.
    static const QRegularExpression full(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression monthYear(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression yearOnly(QStringLiteral("^(\\d{4})$"));
    if (const QRegularExpressionMatch m = full.match(d.asTyped); m.hasMatch()) {
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (date.isValid()) {
            d.year = date.year();
            d.month = date.month();
            d.day = date.day();
        }
    } else if (const QRegularExpressionMatch m = monthYear.match(d.asTyped); m.hasMatch()) {
        const int month = m.captured(1).toInt();
        if (month >= 1 && month <= 12) {
            d.year = m.captured(2).toInt();
            d.month = month;
        }
    } else if (const QRegularExpressionMatch m = yearOnly.match(d.asTyped); m.hasMatch()) {
        d.year = m.captured(1).toInt();
    }
    return d;
}

QString sourceKey(const QString& sourceName) {
    return upperAZ(trimmed(sourceName));
}

bool readSourceKinds(const QString& path, SourceKinds* kinds, QString* error) {
    // Cleared first, so the result holds only this archive's sources even when the table was used
    // before.
    kinds->clear();
    if (!QFileInfo::exists(path))
        return true;
    const FieldSpec& name = *kTestata.field(u"Testata");
    const FieldSpec& type = *kTestata.field(u"Tipologia");
    const FieldSpec& period = *kTestata.field(u"Periodicita");
    static const QRegularExpression magazine(
        QStringLiteral("rivista|periodico|magazine|settimanale|quindicinale|mensile|bimestrale|trimestrale|"
                       "semestrale|annuale"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression newspaper(QStringLiteral("quotidian|giornale"),
                                              QRegularExpression::CaseInsensitiveOption);
    // A later card with the same source key overwrites the earlier one. A card whose text matches
    // neither pattern adds nothing, and articleOf then treats that source as a newspaper.
    return scanCards(
        path, kTestata,
        [&](const char* card, qint64) {
            const QString key = sourceKey(fieldText(card, name));
            if (key.isEmpty())
                return;
            const QString said = fieldText(card, type) + QLatin1Char(' ') + fieldText(card, period);
            // The newspaper pattern is tested first, so Tipologia "giornale" with Periodicita
            // "settimanale" counts as a newspaper.
            if (said.contains(newspaper))
                kinds->insert(key, SourceKind::Newspaper);
            else if (said.contains(magazine))
                kinds->insert(key, SourceKind::Magazine);
        },
        OpenMode::ReadExisting, error);
}

Article articleOf(const char* card, int year, qint64 number, const SourceKinds& kinds) {
    Article a;
    a.key = QStringLiteral("foliarium-%1-%2").arg(year).arg(number);
    a.title = lineOf(card, "Titolo");
    a.authorText = lineOf(card, "Autore");
    a.author = splitName(a.authorText);
    a.source = lineOf(card, "Testata");
    a.date = parseDate(lineOf(card, "DataPub"));
    a.url = lineOf(card, "Sito");
    a.abstract = lineOf(card, "Sintesi");
    a.genre = lineOf(card, "Genere");
    // The source is looked up by the same key readSourceKinds stored, so differences in
    // surrounding blanks or letter case do not matter. Sources that are not found default to
    // Newspaper.
    a.kind = kinds.value(sourceKey(a.source), SourceKind::Newspaper);
    return a;
}

QByteArray head(Format format) {
    return format == Format::CslJson ? QByteArrayLiteral("[") : QByteArray();
}

QByteArray entry(Format format, const Article& article, bool first) {
    switch (format) {
    case Format::Ris:
        return risEntry(article);
    case Format::CslJson:
        return cslEntry(article, first);
    case Format::BibTex:
        return bibEntry(article);
    }
    return {};
}

QByteArray tail(Format format, bool empty) {
    if (format != Format::CslJson)
        return {};
    // The first flag is still true when no entry was written, which gives "[]\n" instead of
    // "[\n]\n".
    return empty ? QByteArrayLiteral("]\n") : QByteArrayLiteral("\n]\n");
}

bool writeYear(const QString& path, int year, Format format, const SourceKinds& kinds,
               const std::function<void(const QByteArray&)>& write, bool* first, QString* error) {
    return scanCards(
        path, kArticolo,
        [&](const char* card, qint64 number) {
            // The flag is cleared after each entry, so it stays false across later years when the
            // caller passes the same flag on.
            write(entry(format, articleOf(card, year, number, kinds), *first));
            *first = false;
        },
        OpenMode::ReadExisting, error);
}

bool writeYearFile(const QString& target, const QString& archivePath, int year, Format format, const SourceKinds& kinds,
                   QString* error) {
    SafeFileWriter file(target);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // written collects every write's result. The write comes before && so each later chunk is
    // still attempted after a failure, and the failure is reported once at the end.
    bool written = file.write(head(format));
    bool first = true;
    if (!writeYear(
            archivePath, year, format, kinds, [&](const QByteArray& b) { written = file.write(b) && written; }, &first,
            error))
        return false; // the writer's destructor leaves the earlier file as it was
    // Passing first as empty relies on writeYear having cleared it after the first entry.
    written = file.write(tail(format, first)) && written;
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString italianDate(const PubDate& date) {
    if (!date.whole())
        return date.asTyped;
    // whole() implies a valid full date, so month is between 1 and 12 and indexes kMonths safely.
    // For example, day 5, month 3 and 2024 give "5 marzo 2024".
    return QStringLiteral("%1 %2 %3").arg(date.day).arg(QLatin1String(kMonths[date.month - 1])).arg(date.year);
}

// The author is written as the card has it, not as split. Parts that are missing are dropped
// together with their separator, so a card with only a title gives "«Titolo»".
QString italianCitation(const Article& article) {
    QStringList parts;
    if (!article.authorText.isEmpty())
        parts << article.authorText;
    if (!article.title.isEmpty())
        parts << QStringLiteral("«%1»").arg(article.title);
    if (!article.source.isEmpty())
        parts << article.source;
    const QString date = italianDate(article.date);
    if (!date.isEmpty())
        parts << date;
    return parts.join(QStringLiteral(", "));
}

} // namespace citation
