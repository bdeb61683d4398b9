// Article cards as RIS, CSL-JSON and BibTeX, and the Italian citation line: the rules directly, then
// the files read back by the programs researchers use (pandoc's citeproc, bibutils).
#include "core/citation.h"

#include "support/cards.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace citation;
using testcards::textCard;

namespace {

// Builds the card bytes from the named text fields with the kArticolo layout and reads them back
// through articleOf, so each test sees an Article as it would come from an archive; year and
// number default to 2024 and 1, and an empty kinds set is passed unless a test supplies one.
Article articleFrom(testcards::TextFields fields, int year = 2024, qint64 number = 1, const SourceKinds& kinds = {}) {
    const QByteArray card = textCard(kArticolo, fields);
    return articleOf(card.constData(), year, number, kinds);
}

// Wraps a single entry in its format's head and tail so it forms a whole file: entry gets true as
// the first of the list, and tail gets false because an entry was written, so the CSL-JSON tests
// can parse this as a one-element array.
QByteArray entryOf(Format format, const Article& a) {
    return head(format) + entry(format, a, true) + tail(format, false);
}

// The cards of the read-back tests: accents, TeX and JSON specials, every kind of name and date.
struct Sample {
    // The texts of one sample card; year is the four-digit year its date carries, looked for as
    // plain text in pandoc's output.
    QString title, author, source, date, year;
};
// The titles mix accents, & and %, a double quote with _ and #, braces and a colon; the authors
// come comma-split, as an office, with an initial and as given then family; the dates are full,
// month and year, full, and year only.
const QList<Sample> kSamples = {
    {QStringLiteral("Perché la città è più viva"), QStringLiteral("Rossi, Mario"),
     QStringLiteral("Corriere della Sera"), QStringLiteral("05/03/2024"), QStringLiteral("2024")},
    {QStringLiteral("Costi & ricavi: il 30% in più"), QStringLiteral("Redazione Cultura"), QStringLiteral("L'Espresso"),
     QStringLiteral("03/2023"), QStringLiteral("2023")},
    {QStringLiteral("Il \"caso\" Ñandú_#1"), QStringLiteral("G. Verdi"), QStringLiteral("Il Sole 24 Ore"),
     QStringLiteral("31/12/2021"), QStringLiteral("2021")},
    {QStringLiteral("Àncora: l'ultima {intervista}"), QStringLiteral("Niccolò Ammaniti"), QStringLiteral("La Stampa"),
     QStringLiteral("1999"), QStringLiteral("1999")},
};

// A yearly archive of the samples in `dir`, the entries of `format` from it.
QByteArray samplesIn(Format format, const QString& dir) {
    // All samples share a genre and a site URL holding %, & and braces, so every entry also
    // carries a URL that needs escaping.
    QByteArray archive;
    for (const Sample& s : kSamples)
        archive += textCard(kArticolo, {{"Titolo", s.title},
                                        {"Autore", s.author},
                                        {"Testata", s.source},
                                        {"DataPub", s.date},
                                        {"Genere", QStringLiteral("Cronaca")},
                                        {"Sito", QStringLiteral("https://example.org/a?x=1%20&y={2}")}});
    // The file name and the year passed to writeYear are both 2024, so the keys run
    // foliarium-2024-1 onwards whatever dates the cards carry.
    const QString path = dir + QStringLiteral("/2024.art");
    // A file that cannot be written gives an empty byte array, which the read-back tests then meet
    // as an empty bibliography.
    if (!writeFile(path, archive))
        return {};
    // first starts true and is handed to writeYear by pointer so it can record that an entry was
    // written, the way keysAreStableAcrossYears carries it across two years.
    QByteArray out = head(format);
    bool first = true;
    QString error;
    // A failed year is only warned about, so the caller gets whatever entries were written before
    // the failure.
    if (!writeYear(
            path, 2024, format, {}, [&](const QByteArray& bytes) { out += bytes; }, &first, &error))
        qWarning() << error;
    // tail is told whether no entry was written, so an archive with no cards still closes as a
    // valid empty list.
    return out + tail(format, first);
}

// Runs a program with the input on its standard input and returns its standard output; a timeout
// after 60 s, a crash or a non-zero exit logs its standard error and returns an empty string,
// which callers treat as failure.
QString run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    // Closing the write channel gives the program end of input, without which pandoc, reading its
    // document from standard input, would wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text pandoc's citeproc renders for every entry of a bibliography file.
QString rendered(const QString& bibliography) {
    // A Markdown document made only of a YAML header whose nocite '@*' makes citeproc list every
    // entry of the bibliography though the text cites none.
    const QByteArray doc = "---\nnocite: '@*'\n---\n";
    // Plain output with --wrap=none keeps each reference on one line, so a long title is never
    // split by a line break before contains() looks for it.
    return run(QStringLiteral("pandoc"),
               {QStringLiteral("--citeproc"), QStringLiteral("--bibliography"), bibliography, QStringLiteral("-f"),
                QStringLiteral("markdown"), QStringLiteral("-t"), QStringLiteral("plain"),
                QStringLiteral("--wrap=none")},
               doc);
}

// The titles and the date parts bibutils reads into MODS.
struct Mods {
    QStringList titles;
    QStringList dates;
};
// Collects, in document order, the title texts and the dateIssued texts of the MODS XML with
// regular expressions rather than an XML reader, so the texts come out still escaped.
Mods modsOf(const QString& text) {
    Mods m;
    // bibutils takes what follows a colon as the subtitle
    static const QRegularExpression title(
        QStringLiteral("<titleInfo>\\s*<title>([^<]*)</title>(?:\\s*<subTitle>([^<]*)</subTitle>)?"));
    for (auto it = title.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Joining the subtitle back with ": " restores the sample's own title, e.g. "Costi &
        // ricavi: il 30% in più" read as title "Costi &amp; ricavi" and subtitle "il 30% in più".
        m.titles << match.captured(1) + (match.hasCaptured(2) ? QStringLiteral(": ") + match.captured(2) : QString());
    }
    static const QRegularExpression date(QStringLiteral("<dateIssued>([^<]*)</dateIssued>"));
    for (auto it = date.globalMatch(text); it.hasNext();)
        m.dates << it.next().captured(1);
    return m;
}

// Undoes the five predefined XML entities; &amp; goes last, so a title written as "&amp;lt;" comes
// back as the text "&lt;" and not as "<".
QString xmlUnescaped(QString s) {
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Reading programs choose their own quotation marks (citeproc turns those inside a title, bibutils
// reads TeX's " as a closing one): texts are compared without them.
QString unquoted(QString s) {
    // Maps every straight or curly, single or double quote to one straight double quote and then
    // collapses whitespace, so "L'Espresso" and "L’Espresso" both become L"Espresso.
    static const QRegularExpression quotes(QStringLiteral("[\"'\u2018\u2019\u201c\u201d]"));
    return s.replace(quotes, QStringLiteral("\"")).simplified();
}

// findExecutable searches PATH; the read-back tests skip rather than fail when the program is
// absent.
bool have(const char* program) {
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

} // namespace

// Each _data slot feeds rows to the test slot of the same name; the two read-back tests need
// external programs, the others only the citation code.
class TestCitation : public QObject {
    Q_OBJECT
private slots:
    void splitsNamesOnlyWhenUnambiguous_data();
    void splitsNamesOnlyWhenUnambiguous();
    void readsDatesWithoutInventing_data();
    void readsDatesWithoutInventing();
    void italianCitation_data();
    void italianCitation();
    void risFollowsLineRules();
    void cslJsonIsValidJsonWithEveryField();
    void bibtexEscapesAndBalancesBraces();
    void sourceKindChoosesTheType();
    void keysAreStableAcrossYears();
    void pandocRendersTheBibliography_data();
    void pandocRendersTheBibliography();
    void bibutilsReadsTitlesAndDates_data();
    void bibutilsReadsTitlesAndDates();
};

// A name is split into family and given only when a single comma or a single initial shows which
// part is which; otherwise the whole text stays in literal, and blank text leaves all three empty.
void TestCitation::splitsNamesOnlyWhenUnambiguous_data() {
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("literal");
    QTest::newRow("comma") << "Rossi, Mario"
                           << "Rossi"
                           << "Mario"
                           << "";
    // Spaces around the parts and the comma are trimmed while inner spaces stay, giving "De Luca"
    // and "Anna Maria".
    QTest::newRow("comma, blanks") << "  De Luca ,  Anna Maria "
                                   << "De Luca"
                                   << "Anna Maria"
                                   << "";
    QTest::newRow("initial first") << "M. Rossi"
                                   << "Rossi"
                                   << "M."
                                   << "";
    QTest::newRow("initial last") << "Rossi M."
                                  << "Rossi"
                                  << "M."
                                  << "";
    // "Mario Rossi" and "Rossi Mario" are both kept whole: two plain words do not show which one
    // is the family name.
    QTest::newRow("given family") << "Mario Rossi"
                                  << ""
                                  << ""
                                  << "Mario Rossi";
    QTest::newRow("family given") << "Rossi Mario"
                                  << ""
                                  << ""
                                  << "Rossi Mario";
    QTest::newRow("office") << "Redazione Cultura Spettacoli"
                            << ""
                            << ""
                            << "Redazione Cultura Spettacoli";
    // With two initials neither part can be taken as the family name.
    QTest::newRow("two initials") << "M. R."
                                  << ""
                                  << ""
                                  << "M. R.";
    // A second comma, or an empty side of the comma, leaves the split unclear, so the text stays
    // literal as typed.
    QTest::newRow("two commas") << "Rossi, Mario, Anna"
                                << ""
                                << ""
                                << "Rossi, Mario, Anna";
    QTest::newRow("empty side") << "Rossi,"
                                << ""
                                << ""
                                << "Rossi,";
    QTest::newRow("one word") << "Ansa"
                              << ""
                              << ""
                              << "Ansa";
    QTest::newRow("none") << "   "
                          << ""
                          << ""
                          << "";
}

// QTEST compares each field with the column of the same name in the current row.
void TestCitation::splitsNamesOnlyWhenUnambiguous() {
    QFETCH(QString, author);
    const Name n = splitName(author);
    QTEST(n.family, "family");
    QTEST(n.given, "given");
    QTEST(n.literal, "literal");
}

// A part of 0 means absent; a date that is not a whole day but not empty is kept as typed in the
// CSL-JSON note, alongside whatever parts were read.
void TestCitation::readsDatesWithoutInventing_data() {
    QTest::addColumn<QString>("dataPub");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("note"); // in the CSL-JSON entry
    QTest::newRow("whole") << "05/03/2024" << 2024 << 3 << 5 << "";
    QTest::newRow("short day") << "5/3/2024" << 2024 << 3 << 5 << "";
    QTest::newRow("month and year") << "03/2024" << 2024 << 3 << 0 << "Data di pubblicazione: 03/2024";
    QTest::newRow("year") << "2024" << 2024 << 0 << 0 << "Data di pubblicazione: 2024";
    // An impossible day or month drops the whole date rather than clamping it; only the note keeps
    // the typed text.
    QTest::newRow("no such day") << "31/02/2024" << 0 << 0 << 0 << "Data di pubblicazione: 31/02/2024";
    QTest::newRow("no such month") << "13/2024" << 0 << 0 << 0 << "Data di pubblicazione: 13/2024";
    QTest::newRow("words") << "estate 98" << 0 << 0 << 0 << "Data di pubblicazione: estate 98";
    // A two-digit year is not given a century, so "05/03/24" yields no parts at all.
    QTest::newRow("two-digit year") << "05/03/24" << 0 << 0 << 0 << "Data di pubblicazione: 05/03/24";
    QTest::newRow("empty") << "" << 0 << 0 << 0 << "";
}

void TestCitation::readsDatesWithoutInventing() {
    QFETCH(QString, dataPub);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, note);
    const Article a = articleFrom({{"Titolo", QStringLiteral("T")}, {"DataPub", dataPub}});
    QCOMPARE(a.date.year, year);
    QCOMPARE(a.date.month, month);
    QCOMPARE(a.date.day, day);
    // fromJson gives the entry's array; its first element is the object under test.
    const QJsonObject o = QJsonDocument::fromJson(entryOf(Format::CslJson, a)).array().at(0).toObject();
    QCOMPARE(o.value(QLatin1String("note")).toString(), note);
    // Expected date-parts keep only the known parts: the month-and-year row gives [2024, 3], so
    // issued.date-parts must be [[2024, 3]]; with no parts, a missing issued reads through value()
    // as an empty array.
    QJsonArray parts;
    for (int p : {year, month, day})
        if (p > 0)
            parts.append(p);
    QCOMPARE(o.value(QLatin1String("issued")).toObject().value(QLatin1String("date-parts")).toArray(),
             parts.isEmpty() ? QJsonArray() : QJsonArray{parts});
    // Each BibTeX date field appears exactly when its part is known, and the day carries no
    // leading zero: "05/03/2024" writes day = {5}.
    const QByteArray bib = entryOf(Format::BibTex, a);
    QCOMPARE(bib.contains("year = {"), year > 0);
    QCOMPARE(bib.contains("month = {"), month > 0);
    QCOMPARE(bib.contains("day = {"), day > 0);
    if (day > 0)
        QVERIFY(bib.contains(QStringLiteral("day = {%1}").arg(day).toUtf8()));
}

// The line is author, title in «», source and date, parts joined by ", "; a whole date gets the
// Italian month name, a partial one stays as typed, an empty part is dropped with its separator,
// and CR and LF each become a space.
void TestCitation::italianCitation_data() {
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("citation");
    QTest::newRow("whole") << "Mario Rossi"
                           << "Perché sì"
                           << "La Stampa"
                           << "05/03/2024"
                           << "Mario Rossi, «Perché sì», La Stampa, 5 marzo 2024";
    // January and December check both ends of the month names.
    QTest::newRow("january") << "A"
                             << "B"
                             << "C"
                             << "1/1/2000"
                             << "A, «B», C, 1 gennaio 2000";
    QTest::newRow("december") << "A"
                              << "B"
                              << "C"
                              << "31/12/1999"
                              << "A, «B», C, 31 dicembre 1999";
    QTest::newRow("partial as typed") << "A"
                                      << "B"
                                      << "C"
                                      << "03/2024"
                                      << "A, «B», C, 03/2024";
    QTest::newRow("no author") << ""
                               << "B"
                               << "C"
                               << ""
                               << "«B», C";
    QTest::newRow("line break") << "A"
                                << "Uno\r\nDue"
                                << "C"
                                << ""
                                << "A, «Uno  Due», C";
}

void TestCitation::italianCitation() {
    QFETCH(QString, author);
    QFETCH(QString, title);
    QFETCH(QString, source);
    QFETCH(QString, date);
    const Article a = articleFrom({{"Autore", author}, {"Titolo", title}, {"Testata", source}, {"DataPub", date}});
    QTEST(citation::italianCitation(a), "citation");
}

void TestCitation::risFollowsLineRules() {
    const Article a = articleFrom({{"Titolo", QStringLiteral("Città\r\naperta")},
                                   {"Autore", QStringLiteral("Rossi, Mario")},
                                   {"Testata", QStringLiteral("Il Tempo")},
                                   {"DataPub", QStringLiteral("05/03/2024")},
                                   {"Sintesi", QStringLiteral("Una sintesi")},
                                   {"Genere", QStringLiteral("Cronaca")},
                                   {"Sito", QStringLiteral("https://example.org/")}},
                                  2024, 7);
    const QByteArray ris = entryOf(Format::Ris, a);
    // The entry ends with "ER  - " and a blank line, each closed by CRLF.
    QVERIFY(ris.endsWith("ER  - \r\n\r\n"));
    // chopped(2) drops the blank line's CRLF; splitting on LF then leaves one empty piece after
    // the last line, removed by takeLast, and every line kept still ends in CR, which the rule
    // demands.
    QList<QByteArray> lines = ris.chopped(2).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.first(), QByteArray("TY  - NEWS\r"));
    // The rule is the RIS tag form: a capital, a capital or digit, two spaces, a dash, a space,
    // then any text and the CR.
    static const QRegularExpression rule(QStringLiteral("^[A-Z][A-Z0-9]  - .*\r$"));
    for (const QByteArray& line : lines)
        QVERIFY2(rule.match(QString::fromUtf8(line)).hasMatch(), line.constData());
    // The title's CRLF becomes two spaces, the id joins year 2024 and number 7, and DA is
    // YYYY/MM/DD/ with a closing slash.
    const QStringList expected = {"TY  - NEWS",
                                  "ID  - foliarium-2024-7",
                                  "TI  - Città  aperta",
                                  "AU  - Rossi, Mario",
                                  "T2  - Il Tempo",
                                  "PY  - 2024",
                                  "DA  - 2024/03/05/",
                                  "UR  - https://example.org/",
                                  "AB  - Una sintesi",
                                  "KW  - Cronaca",
                                  "LA  - it",
                                  "ER  - "};
    // Splitting on CRLF and skipping empty pieces compares the lines while ignoring the closing
    // blank line.
    QCOMPARE(QString::fromUtf8(ris).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
}

void TestCitation::cslJsonIsValidJsonWithEveryField() {
    // The title holds a double quote, a backslash and a tab, which must come out as valid JSON;
    // the tab is expected back as a space.
    const Article a = articleFrom({{"Titolo", QStringLiteral("Il \"caso\" \\ è\tqui")},
                                   {"Autore", QStringLiteral("Redazione")},
                                   {"Testata", QStringLiteral("L'Espresso")},
                                   {"DataPub", QStringLiteral("1/2/2020")},
                                   {"Sintesi", QStringLiteral("S")},
                                   {"Genere", QStringLiteral("Inchiesta")},
                                   {"Sito", QStringLiteral("http://x.it")}},
                                  2020, 12);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(entryOf(Format::CslJson, a), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject o = doc.array().at(0).toObject();
    QCOMPARE(o.value("id").toString(), QStringLiteral("foliarium-2020-12"));
    QCOMPARE(o.value("type").toString(), QStringLiteral("article-newspaper"));
    QCOMPARE(o.value("title").toString(), QStringLiteral("Il \"caso\" \\ è qui"));
    // A one-word author is not split, so it goes out as a literal name.
    QCOMPARE(o.value("author").toArray().at(0).toObject(), (QJsonObject{{"literal", "Redazione"}}));
    QCOMPARE(o.value("container-title").toString(), QStringLiteral("L'Espresso"));
    QCOMPARE(o.value("URL").toString(), QStringLiteral("http://x.it"));
    QCOMPARE(o.value("abstract").toString(), QStringLiteral("S"));
    QCOMPARE(o.value("keyword").toString(), QStringLiteral("Inchiesta"));
    // No note is expected because 1/2/2020 is a whole date.
    QVERIFY(!o.contains("note"));
    // several entries, and none
    QByteArray two = head(Format::CslJson) + entry(Format::CslJson, a, true) + entry(Format::CslJson, a, false) +
                     tail(Format::CslJson, false);
    QCOMPARE(QJsonDocument::fromJson(two).array().size(), 2);
    QCOMPARE(QJsonDocument::fromJson(head(Format::CslJson) + tail(Format::CslJson, true)).array().size(), 0);
    // isArray is checked too because an unparsable text also gives an empty array() through a null
    // document.
    QVERIFY(QJsonDocument::fromJson(head(Format::CslJson) + tail(Format::CslJson, true)).isArray());
}

// Card texts with every BibTeX special character, a brace inside an author, & in the source and
// braces in a URL.
void TestCitation::bibtexEscapesAndBalancesBraces() {
    const Article a = articleFrom({{"Titolo", QStringLiteral("50% & {più} $ # _ ~ ^ \\ fine")},
                                   {"Autore", QStringLiteral("Redazione {Esteri}")},
                                   {"Testata", QStringLiteral("A&B")},
                                   {"Sito", QStringLiteral("http://x.it/a%20b{c}")}},
                                  2024, 3);
    const QByteArray bib = entryOf(Format::BibTex, a);
    QVERIFY(bib.startsWith("@article{foliarium-2024-3,\n"));
    // Characters with a plain escape get a backslash, while tilde, caret and backslash become text
    // commands with empty braces.
    QVERIFY2(bib.contains("title = {50\\% \\& \\{più\\} \\$ \\# \\_ \\textasciitilde{} \\textasciicircum{} "
                          "\\textbackslash{} fine}"),
             bib.constData());
    // A literal author gets an extra brace pair so BibTeX keeps it as one name rather than
    // splitting it.
    QVERIFY(bib.contains("author = {{Redazione \\{Esteri\\}}}"));
    QVERIFY(bib.contains("journaltitle = {A\\&B}"));
    QVERIFY(bib.contains("journal = {A\\&B}"));
    // Braces in a URL are percent-encoded as %7B and %7D, while an existing %20 is left as it is.
    QVERIFY(bib.contains("url = {http://x.it/a%20b%7Bc%7D}"));
    // Counts brace depth, skipping the character after each backslash so escaped braces do not
    // count; depth must never drop below zero and must end at zero.
    int depth = 0;
    for (qsizetype i = 0; i < bib.size(); ++i) {
        if (bib[i] == '\\') {
            ++i;
            continue;
        }
        depth += bib[i] == '{' ? 1 : bib[i] == '}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
    // An author split at its comma is written plain, without the extra braces a literal name gets.
    QVERIFY(entryOf(Format::BibTex, articleFrom({{"Autore", QStringLiteral("Rossi, Mario")}}))
                .contains("author = {Rossi, Mario}"));
}

void TestCitation::sourceKindChoosesTheType() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Testate.pro"));
    SourceKinds kinds;
    QString error;
    // A missing sources' archive is not an error and yields no kinds.
    QVERIFY(readSourceKinds(path, &kinds, &error)); // no sources' archive: every article a newspaper one
    QVERIFY(kinds.isEmpty());
    // One source is a magazine by its Tipologia, one a daily by its Periodicita, and one has
    // neither.
    QVERIFY(writeFile(path, textCard(kTestata, {{"Testata", QStringLiteral("L'Espresso")},
                                                {"Tipologia", QStringLiteral("Rivista")}}) +
                                textCard(kTestata, {{"Testata", QStringLiteral("Il Tempo")},
                                                    {"Periodicita", QStringLiteral("Quotidiano")}}) +
                                textCard(kTestata, {{"Testata", QStringLiteral("Ignota")}})));
    QVERIFY(readSourceKinds(path, &kinds, &error));
    // The source lookup ignores case and surrounding spaces: " l'espresso " finds "L'Espresso".
    const Article magazine = articleFrom({{"Testata", QStringLiteral(" l'espresso ")}}, 2024, 1, kinds);
    const Article paper = articleFrom({{"Testata", QStringLiteral("Il Tempo")}}, 2024, 1, kinds);
    const Article unknown = articleFrom({{"Testata", QStringLiteral("Ignota")}}, 2024, 1, kinds);
    QVERIFY(entryOf(Format::Ris, magazine).startsWith("TY  - MGZN\r\n"));
    QVERIFY(entryOf(Format::Ris, paper).startsWith("TY  - NEWS\r\n"));
    // A source with no kind, like one not found, falls back to the newspaper type.
    QVERIFY(entryOf(Format::Ris, unknown).startsWith("TY  - NEWS\r\n"));
    QVERIFY(entryOf(Format::CslJson, magazine).contains("\"type\": \"article-magazine\""));
    QVERIFY(entryOf(Format::CslJson, paper).contains("\"type\": \"article-newspaper\""));
    QVERIFY(entryOf(Format::BibTex, magazine).contains("entrysubtype = {magazine}"));

    QVERIFY(QFile::remove(path));
    // A folder in the archive's place makes reading fail with a message, unlike a missing file.
    QVERIFY(QDir().mkdir(path)); // a folder where the archive should be
    QVERIFY(!readSourceKinds(path, &kinds, &error));
    QVERIFY(!error.isEmpty());
}

void TestCitation::keysAreStableAcrossYears() {
    QTemporaryDir dir;
    QByteArray archive;
    for (int i = 0; i < 3; ++i)
        archive += textCard(kArticolo, {{"Titolo", QStringLiteral("T%1").arg(i)}});
    QVERIFY(writeFile(dir.filePath(QStringLiteral("1998.art")), archive));
    // left(kArticoloSize) keeps only the first card, so 1999 has one entry.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("1999.art")), archive.left(kArticoloSize)));
    QByteArray out = head(Format::CslJson);
    bool first = true;
    QString error;
    for (int year : {1998, 1999})
        QVERIFY(writeYear(
            dir.filePath(QStringLiteral("%1.art").arg(year)), year, Format::CslJson, {},
            [&](const QByteArray& b) { out += b; }, &first, &error));
    out += tail(Format::CslJson, first);
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array())
        ids << v.toObject().value("id").toString();
    // Numbers restart at 1 in each year while first carries across the calls, so four entries from
    // two files form one array.
    QCOMPARE(ids, (QStringList{"foliarium-1998-1", "foliarium-1998-2", "foliarium-1998-3", "foliarium-1999-1"}));
    // A year whose archive does not exist fails with a message rather than writing nothing.
    QVERIFY(!writeYear(
        dir.filePath(QStringLiteral("2000.art")), 2000, Format::Ris, {}, [](const QByteArray&) {}, &first, &error));
    QVERIFY(!error.isEmpty());
}

void TestCitation::pandocRendersTheBibliography_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("csljson") << int(Format::CslJson);
    QTest::newRow("bibtex") << int(Format::BibTex);
}

void TestCitation::pandocRendersTheBibliography() {
    if (!have("pandoc"))
        QSKIP("pandoc is not installed (scripts/setup.sh installs it)");
    QFETCH(int, format);
    QTemporaryDir dir;
    // pandoc picks the bibliography's format from its extension, so the file is named .bib or
    // .json to match the entries.
    const QString file =
        dir.filePath(format == int(Format::BibTex) ? QStringLiteral("a.bib") : QStringLiteral("a.json"));
    QVERIFY(writeFile(file, samplesIn(Format(format), dir.path())));
    const QString text = rendered(file);
    // On empty output the failure shows the bibliography file that was fed to pandoc.
    QVERIFY2(!text.isEmpty(), qPrintable(QString::fromUtf8(readFile(file))));
    const QString flat = unquoted(text);
    for (const Sample& s : kSamples) {
        QVERIFY2(flat.contains(unquoted(s.title)), qPrintable(s.title + QStringLiteral(" | ") + flat));
        // The author is checked word by word, "Rossi, Mario" as Rossi and Mario, so any name order
        // or punctuation citeproc chooses passes.
        for (const QString& part : s.author.split(QRegularExpression(QStringLiteral("[ ,]+"))))
            QVERIFY2(flat.contains(part), qPrintable(part + QStringLiteral(" | ") + flat));
        QVERIFY2(flat.contains(unquoted(s.source)), qPrintable(s.source + QStringLiteral(" | ") + flat));
        QVERIFY2(flat.contains(s.year), qPrintable(s.year + QStringLiteral(" | ") + flat));
    }
}

void TestCitation::bibutilsReadsTitlesAndDates_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("program");
    QTest::newRow("ris2xml") << int(Format::Ris) << "ris2xml";
    QTest::newRow("bib2xml") << int(Format::BibTex) << "bib2xml";
}

void TestCitation::bibutilsReadsTitlesAndDates() {
    QFETCH(int, format);
    QFETCH(QString, program);
    if (!have(qPrintable(program)))
        QSKIP("bibutils is not installed (scripts/setup.sh installs it)");
    QTemporaryDir dir;
    // suffixOf gives the extension for the format.
    const QString file = dir.filePath(QStringLiteral("a.") + suffixOf(Format(format)));
    QVERIFY(writeFile(file, samplesIn(Format(format), dir.path())));
    const QString xml = run(
        program, {QStringLiteral("-i"), QStringLiteral("utf8"), QStringLiteral("-o"), QStringLiteral("utf8"), file});
    const Mods mods = modsOf(xml);
    QStringList titles, dates;
    for (const Sample& s : kSamples) {
        titles << unquoted(s.title);
        // The expected MODS date is built from parseDate as year, then zero-padded month and day
        // when known: "03/2023" gives "2023-03", "1999" gives "1999".
        const PubDate d = parseDate(s.date);
        QString date = QString::number(d.year);
        if (d.month)
            date += QStringLiteral("-%1").arg(d.month, 2, 10, QLatin1Char('0'));
        if (d.day)
            date += QStringLiteral("-%1").arg(d.day, 2, 10, QLatin1Char('0'));
        dates << date;
    }
    QStringList read;
    for (const QString& t : mods.titles)
        read << unquoted(xmlUnescaped(t));
    // each entry's own title first, then its source's as the host's title
    QStringList own;
    // MODS also lists each source's name as the title of its host; keeping only texts that are
    // sample titles leaves the entries' own titles, which must appear in sample order.
    for (const QString& t : read)
        if (titles.contains(t))
            own << t;
    QCOMPARE(own, titles);
    // Dates are compared as whole lists, so their count and order must match the samples.
    QCOMPARE(mods.dates, dates);
}

// Builds main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCitation)
#include "tst_citation.moc"
