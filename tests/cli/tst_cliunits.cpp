// foliarium-cli's units run in-process: the command line understood into a request, the output sink
// with its guard and its terminal escapes, and the commands on fixture folders with a console whose
// streams are buffers.
#include "clifixture.h"
#include "support/testfiles.h"

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/request.h"
#include "cli/sink.h"
#include "core/io.h"
#include "core/listing.h"
#include "support/cards.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;

namespace {

// Gives the file's st_mode from stat(), or 0 when stat fails, so a missing file reads as having no
// permission bits at all.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// Runs foliarium-cli's units in this process: the command-line parser alone, then whole commands
// through cli::run with buffer sinks, on a fresh fixture folder and a second folder for links and
// outputs placed outside it.
class TestCliUnits : public QObject {
    Q_OBJECT
private slots:
    // As Qt Test's init slot it runs before each test function, so no test sees files or links
    // left by another.
    void init();
    void requestOfCommandLine_data();
    void requestOfCommandLine();
    void visibleControls_data();
    void visibleControls();
    void cardTextEscapedOnTerminal_data();
    void cardTextEscapedOnTerminal();
    void checkClosingLine_data();
    void checkClosingLine();
    void linkInArchivePlaceNotFollowed_data();
    void linkInArchivePlaceNotFollowed();
    void journalLinkNotFollowed_data();
    void journalLinkNotFollowed();
    void outputRefused_data();
    void outputRefused();
    void outputNeverExecutable();
    void outputWriteFailureGivesSystemCause();
    void searchOverYears();
    void backupFailureLeavesNoBackup_data();
    void backupFailureLeavesNoBackup();
    void importWriteFailureLeavesArchiveAsItWas_data();
    void importWriteFailureLeavesArchiveAsItWas();

private:
    // Runs one command on the fixture folder and collects its status and both streams; terminal
    // makes standard output behave as a terminal, which turns on the escaping of control
    // characters.
    Run run(const QStringList& args, bool terminal = false);
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString outside(const QString& name) const { return m_outside->filePath(name); }
    // Held by unique_ptr so init can put new folders in place; replacing the pointer destroys the
    // old QTemporaryDir and removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_outside;
};

// Every test starts from two empty temporary folders plus a copy of unins000.dll from the source
// data folder in the fixture folder; outputRefused hard-links to that copy.
void TestCliUnits::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_outside->isValid());
    // The copy fails if the file is already there, which the fresh folder rules out.
    QVERIFY(QFile::copy(QStringLiteral(FOLIARIUM_SOURCE_DIR "/data/unins000.dll"), file("unins000.dll")));
}

// Only the standard output sink gets the terminal flag; standard error is always a plain buffer.
Run TestCliUnits::run(const QStringList& args, bool terminal) {
    cli::BufferSink out(terminal);
    cli::BufferSink err;
    // The password callback answers kPassword to any prompt, so no command waits for input.
    cli::Console console{out, err, -1, [](const QString&) { return std::optional<QString>(kPassword); }};
    Run r;
    // The program name comes first, as argv[0] would, then --folder with the fixture folder, so
    // every command reads and writes there and nowhere else.
    r.status = cli::run(QStringList{QStringLiteral("foliarium-cli"), QStringLiteral("--folder"), m_dir->path()} + args,
                        console);
    r.out = out.bytes();
    r.err = err.bytes();
    return r;
}

// Each row is a command line and what parseRequest should make of it: an empty command means it
// must refuse, and then detail is the exact message before the help hint; otherwise detail is the
// request written out by requestOfCommandLine.
void TestCliUnits::requestOfCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    // Column holding the expected command name, or nothing when parseRequest must refuse the line.
    QTest::addColumn<QString>("command"); // empty: refused
    QTest::addColumn<QString>("detail");  // the request in a few words, or the start of the message
    QTest::newRow("check") << QStringList{"check"} << "check"
                           << "";
    // Field names match in any case and land in fixed boxes: boxTexts has ten entries, AUTORE
    // fills the fourth and testata the fifth, and the value keeps its trailing space, which gives
    // ",,,rossi ,Sole,,,,,".
    QTest::newRow("search, criteria to their boxes")
        << QStringList{"search", "--number", "2024", "testata=Sole", "AUTORE=rossi "} << "search"
        << "2024.art numbers ,,,rossi ,Sole,,,,,";
    QTest::newRow("show") << QStringList{"show", "--json", "testate", "12"} << "show"
                          << "Testate.pro json 12";
    // Options may come after the positional arguments.
    QTest::newRow("show, an earlier version") << QStringList{"show", "autori", "3", "--previous", "2"} << "show"
                                              << "Autori.pro text 3 previous 2";
    QTest::newRow("history") << QStringList{"history", "--json", "2024", "7"} << "history"
                             << "2024.art json 7";
    // The --keep=0 form gives the same request as --keep 0.
    QTest::newRow("compact-history") << QStringList{"compact-history", "--keep=0", "testate"} << "compact-history"
                                     << "Testate.pro keep 0";
    // A refused line expects only this message; the help hint is added by the comparison in
    // requestOfCommandLine.
    QTest::newRow("history without number") << QStringList{"history", "autori"} << ""
                                            << "argomenti mancanti: foliarium-cli history ARCHIVIO N";
    QTest::newRow("--previous not a number") << QStringList{"show", "autori", "1", "--previous", "uno"} << ""
                                             << "valore non valido per --previous: uno (un numero intero da 1 in su)";
    QTest::newRow("--previous elsewhere") << QStringList{"history", "autori", "1", "--previous", "1"} << ""
                                          << "--previous vale solo per show";
    QTest::newRow("--keep without value") << QStringList{"compact-history", "autori", "--keep"} << ""
                                          << "l'opzione --keep vuole un valore";
    QTest::newRow("--json for compact-history")
        << QStringList{"compact-history", "autori", "--keep", "1", "--json"} << ""
        << "--json vale solo per search, show e history (per export: "
           "--format json)";
    // The archive name and the format value are both taken in any case: AUTORI becomes Autori.pro
    // and CSV becomes csv.
    QTest::newRow("export, inline format in capitals")
        << QStringList{"export", "AUTORI", "--format=CSV", "--output", "a.csv"} << "export"
        << "Autori.pro csv a.csv";
    QTest::newRow("no command")
        << QStringList{} << ""
        << "manca il comando (check, search, show, history, export, import, compact-history, backup, duplicates, ocr)";
    QTest::newRow("--number elsewhere") << QStringList{"show", "--number", "autori", "1"} << ""
                                        << "--number vale solo per search";
    QTest::newRow("--json elsewhere") << QStringList{"export", "autori", "--format", "csv", "--json"} << ""
                                      << "--json vale solo per search, show e history (per export: --format json)";
    QTest::newRow("--output elsewhere") << QStringList{"search", "autori", "--output", "x"} << ""
                                        << "--format e --output valgono solo per export";
    QTest::newRow("--number and --json") << QStringList{"search", "--number", "--json", "autori"} << ""
                                         << "--number e --json non vanno insieme";
    QTest::newRow("show without number") << QStringList{"show", "autori"} << ""
                                         << "argomenti mancanti: foliarium-cli show ARCHIVIO N";
    QTest::newRow("check with an argument") << QStringList{"check", "autori"} << ""
                                            << "argomento in più: autori";
    QTest::newRow("card number 0") << QStringList{"show", "autori", "0"} << ""
                                   << "numero di scheda non valido: 0";
    QTest::newRow("repeated field") << QStringList{"search", "autori", "autore=a", "Autore=b"} << ""
                                    << "campo ripetuto: Autore";
    QTest::newRow("unknown format") << QStringList{"export", "2024", "--format", "ods"} << ""
                                    << "formato sconosciuto: ods (xls, csv, json, ris, csljson oppure bibtex)";
    // The text criterion goes to the seventh box, and a year range is written out as FROM-TO.
    QTest::newRow("search, extended with context over a range of years")
        << QStringList{"search", "--extended", "--context", "2015-2024", "testo=governo draghi"} << "search"
        << "2015-2024 lines ,,,,,,governo draghi,,, extended context";
    // ANNI in capitals still means every year, which requestOfCommandLine writes as anni.
    QTest::newRow("search over every year") << QStringList{"search", "--number", "ANNI"} << "search"
                                            << "anni numbers ,,,,,,,,,";
    // A range from one year to itself stays a range: it prints as 2020-2020, not as the file
    // 2020.art.
    QTest::newRow("a range from one year to itself") << QStringList{"search", "2020-2020"} << "search"
                                                     << "2020-2020 lines ,,,,,,,,,";
    QTest::newRow("a range the wrong way round") << QStringList{"search", "2024-2015"} << ""
                                                 << "intervallo di anni rovesciato: 2024-2015 (si scrive DAL-AL, "
                                                    "come 2015-2024)";
    // Only search accepts a range of years; other commands name it an unknown archive.
    QTest::newRow("a range elsewhere") << QStringList{"show", "2015-2024", "1"} << ""
                                       << "archivio sconosciuto: 2015-2024 (autori, testate oppure un anno come 2024)";
    QTest::newRow("--extended elsewhere") << QStringList{"show", "--extended", "autori", "1"} << ""
                                          << "--extended vale solo per search";
    QTest::newRow("--context elsewhere") << QStringList{"export", "autori", "--format=csv", "--context"} << ""
                                         << "--context vale solo per search";
    QTest::newRow("backup keeping three") << QStringList{"backup", "--keep", "3", "/media/copie"} << "backup"
                                          << "/media/copie 3";
    // Without --keep, backup keeps every copy, which shows as keepBackups 0.
    QTest::newRow("backup keeping every one") << QStringList{"backup", "/media/copie"} << "backup"
                                              << "/media/copie 0";
    QTest::newRow("backup keeping a word") << QStringList{"backup", "/media/copie", "--keep=tre"} << ""
                                           << "--keep vuole un numero di copie da 1 in su: tre";
    QTest::newRow("--keep for export") << QStringList{"export", "autori", "--format=csv", "--keep", "2"} << ""
                                       << "--keep vale solo per compact-history e backup";
    QTest::newRow("--context and --json") << QStringList{"search", "--context", "--json", "autori"} << ""
                                          << "--context e --json non vanno insieme";
    QTest::newRow("import") << QStringList{"import", "Testate", "elenco.csv"} << "import"
                            << "Testate.pro elenco.csv write";
    // A dash as the input file is kept as given, and --dry-run turns write into dry-run.
    QTest::newRow("import, dry run") << QStringList{"import", "--dry-run", "2024", "-"} << "import"
                                     << "2024.art - dry-run";
    QTest::newRow("import of a range") << QStringList{"import", "2015-2024", "a.csv"} << ""
                                       << "archivio sconosciuto: 2015-2024 (autori, testate oppure un anno come 2024)";
    QTest::newRow("--dry-run elsewhere") << QStringList{"compact-history", "autori", "--keep=1", "--dry-run"} << ""
                                         << "--dry-run vale solo per import";
}

// Parses without --folder, since parseRequest reads only the words and touches no files.
void TestCliUnits::requestOfCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    QFETCH(QString, detail);
    cli::Request request;
    // Starts as kOk, so a refusal has to set both status and message itself.
    cli::Failure failure{cli::kOk, QString()};
    const bool understood = cli::parseRequest(QStringList{QStringLiteral("foliarium-cli")} + args, &request, &failure);
    // Refused rows stop here: the status must be kUsage and the message the row's detail followed
    // by the help hint.
    if (command.isEmpty()) {
        QVERIFY(!understood);
        QCOMPARE(failure.status, cli::kUsage);
        QCOMPARE(failure.message, detail + QStringLiteral(" (foliarium-cli --help per l'aiuto)"));
        return;
    }
    // On an unexpected refusal the parser's own message is shown.
    QVERIFY2(understood, qPrintable(failure.message));
    QCOMPARE(QLatin1String(request.command->name), command);
    QStringList words;
    // Three spellings of the archive: the file name for one archive, anni for every year, FROM-TO
    // for a range.
    if (request.archive)
        words << (!request.severalYears() ? request.archive->fileName
                  : request.allYears      ? QStringLiteral("anni")
                                          : QStringLiteral("%1-%2").arg(request.fromYear).arg(request.toYear));
    // For search: numbers or lines, the ten boxes joined by commas, then extended and context when
    // set.
    if (command == QLatin1String("search")) {
        words << QLatin1String(request.withNumbers ? "numbers" : "lines") << request.boxTexts.join(QLatin1Char(','));
        if (request.extended)
            words << QStringLiteral("extended");
        if (request.context)
            words << QStringLiteral("context");
    }
    // Both show and history print the output form and the card number.
    if (command == QLatin1String("show") || command == QLatin1String("history"))
        words << QLatin1String(request.json ? "json" : "text") << QString::number(request.number);
    // Written for any command once set, so the parser has to refuse --previous outside show for
    // the other rows to match.
    if (request.previous > 0)
        words << QStringLiteral("previous") << QString::number(request.previous);
    if (command == QLatin1String("compact-history"))
        words << QStringLiteral("keep") << QString::number(request.keep);
    if (command == QLatin1String("export"))
        words << request.format << request.output;
    if (command == QLatin1String("backup"))
        words << request.destination << QString::number(request.keepBackups);
    if (command == QLatin1String("import"))
        words << request.input << QLatin1String(request.dryRun ? "dry-run" : "write");
    // Every word is joined by single spaces, so an empty field still leaves its space in the line.
    QCOMPARE(words.join(QLatin1Char(' ')), detail);
}

// Rules for the escaping: tab stays; other C0 controls, DEL and U+0080 to U+009F become \x and two
// lowercase hex digits; printable ASCII, backslash included, and everything from U+00A0 on stay as
// they are.
void TestCliUnits::visibleControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain text and letters outside ASCII")
        << QStringLiteral("Città € \"x\" \\ ~") << QStringLiteral("Città € \"x\" \\ ~");
    QTest::newRow("ESC sequence and BEL") << QStringLiteral("a\x1b[2Jb\x07") << QStringLiteral("a\\x1b[2Jb\\x07");
    QTest::newRow("tab stays") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    // fromLatin1 with an explicit length of 4 keeps the NUL inside the string rather than ending
    // it there.
    QTest::newRow("CR, LF, NUL, 0x1f") << QString::fromLatin1("\r\n\0\x1f", 4)
                                       << QStringLiteral("\\x0d\\x0a\\x00\\x1f");
    QTest::newRow("DEL and the C1 codes")
        << QStringLiteral("\x7f\u0080\u009b\u009f\u00a0") << QStringLiteral("\\x7f\\x80\\x9b\\x9f\u00a0");
}

void TestCliUnits::visibleControls() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(cli::visibleControls(text), shown);
}

// Each row is a command and a piece its terminal output must contain once control characters in
// the card are escaped.
void TestCliUnits::cardTextEscapedOnTerminal_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected"); // a piece of the output on a terminal
    QTest::newRow("show: a line field") << QStringList{"show", "autori", "1"}
                                        << "\nAutore: Verga\\x1b]0;titolo\\x07\\x1b[2J\n";
    // A CR LF inside a memo ends a line, which is printed indented by four spaces; the controls
    // left inside each line are escaped.
    QTest::newRow("show: a memo, line by line")
        << QStringList{"show", "autori", "1"} << "\nBiografia:\n    uno\\x1b[31m\n    due\\x08\\x7f\\x81\n";
    QTest::newRow("search: the listing line")
        << QStringList{"search", "--number", "autori"} << "1\tVerga\\x1b]0;titolo\\x07\\x1b[2J";
}

// The card holds an OSC title sequence, a clear-screen sequence, BEL, a colour code, backspace,
// DEL and 0x81.
void TestCliUnits::cardTextEscapedOnTerminal() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // 0x81 is undefined in Windows-1252: it reads as the C1 code U+0081.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga\x1b]0;titolo\x07\x1b[2J"},
                                                            {"Biografia", "uno\x1b[31m\r\ndue\x08\x7f\x81"}})));
    const Run onTerminal = run(args, true);
    QCOMPARE(onTerminal.status, 0);
    const QString shown = QString::fromUtf8(onTerminal.out);
    QVERIFY2(shown.contains(expected), qPrintable(shown));
    // Checks every character on the terminal: only newline, tab, printable ASCII, or anything
    // above U+009F may reach it; on failure the character's hex code is shown.
    for (const QChar c : shown)
        QVERIFY2(c == QLatin1Char('\n') || c == QLatin1Char('\t') || (c >= QChar(0x20) && c < QChar(0x7f)) ||
                     c > QChar(0x9f),
                 qPrintable(QString::number(c.unicode(), 16)));
    // A pipe or a file gets the card's text as it stands.
    const Run piped = run(args, false);
    // Escaping is only for terminals: piped output must still carry the raw ESC and BEL bytes.
    QCOMPARE(piped.status, 0);
    QVERIFY(piped.out.contains("Verga\x1b]0;titolo\x07\x1b[2J"));
}

// Names ending in + mark an archive given seven extra bytes after its last card; status 1 means at
// least one archive needs checking.
void TestCliUnits::checkClosingLine_data() {
    QTest::addColumn<QStringList>("archives");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("status");
    QTest::newRow("no archive") << QStringList{} << "Esito: nessun archivio da controllare." << 0;
    // The closing line uses the singular for one archive and the plural for three.
    QTest::newRow("one sound archive") << QStringList{"Testate.pro"} << "Esito: 1 archivio integro." << 0;
    QTest::newRow("three sound archives")
        << QStringList{"Autori.pro", "Testate.pro", "2024.art"} << "Esito: 3 archivi integri." << 0;
    QTest::newRow("one of two with a tail")
        << QStringList{"Autori.pro", "2024.art+"} << "Esito: 1 archivio su 2 da controllare." << 1;
}

void TestCliUnits::checkClosingLine() {
    QFETCH(QStringList, archives);
    QFETCH(QString, closing);
    QFETCH(int, status);
    // The archive's layout comes from its name: Autori and Testate have their own, any other name
    // is a year archive of articles.
    for (QString name : archives) {
        const bool tail = name.endsWith(QLatin1Char('+'));
        name.remove(QLatin1Char('+'));
        const CardLayout& layout = name.startsWith(QLatin1String("Autori"))    ? kAutore
                                   : name.startsWith(QLatin1String("Testate")) ? kTestata
                                                                               : kArticolo;
        // One card with no fields set, plus seven bytes of x when the name was marked with +.
        QVERIFY(writeFile(file(name),
                          rawCard(layout, testcards::RawFields{}) + (tail ? QByteArray(7, 'x') : QByteArray())));
    }
    const Run r = run({QStringLiteral("check")});
    QCOMPARE(r.status, status);
    // SkipEmptyParts drops the empty piece after the final newline, so last() is the closing line.
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.last(), closing);
}

// check reports the link on standard output with status 1; every other command refuses it on
// standard error with status 4. {folder} and {target} are replaced in the test, because the paths
// change on each run.
void TestCliUnits::linkInArchivePlaceNotFollowed_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // on standard output for check, on standard error otherwise
    const QString refused = QStringLiteral("foliarium-cli: al posto dell'archivio {folder}/Autori.pro c'è un "
                                           "collegamento simbolico: il programma non lo segue\n");
    QTest::newRow("check") << QStringList{"check"} << 1
                           << "Autori.pro: è un collegamento simbolico a {target}, non un file (il programma non lo "
                              "segue); da controllare\n";
    QTest::newRow("show") << QStringList{"show", "autori", "1"} << 4 << refused;
    QTest::newRow("search") << QStringList{"search", "autori"} << 4 << refused;
    QTest::newRow("export") << QStringList{"export", "autori", "--format", "json"} << 4 << refused;
    QTest::newRow("history") << QStringList{"history", "autori", "1"} << 4 << refused;
    QTest::newRow("show --previous") << QStringList{"show", "autori", "1", "--previous", "1"} << 4 << refused;
    QTest::newRow("compact-history") << QStringList{"compact-history", "autori", "--keep", "1"} << 4 << refused;
}

// Puts a symbolic link at Autori.pro that leads to a real archive in the outside folder, holding
// one card with the author fuori.
void TestCliUnits::linkInArchivePlaceNotFollowed() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString target = outside(QStringLiteral("elsewhere.pro"));
    QVERIFY(writeFile(target, rawCard(kAutore, {{"Autore", "fuori"}})));
    QVERIFY(QFile::link(target, file("Autori.pro")));
    message.replace(QStringLiteral("{folder}"), m_dir->path()).replace(QStringLiteral("{target}"), target);
    const Run r = run(args);
    QCOMPARE(r.status, status);
    // The status selects the stream: 1 is check's report on standard output, the rest go to
    // standard error.
    QVERIFY2(QString::fromUtf8(status == 1 ? r.out : r.err).contains(message), (r.out + r.err).constData());
    // No command may print the card behind the link.
    QVERIFY(!r.out.contains("fuori"));
}

// A link in the place of the card journal is not followed: the history commands name it and leave both
// the link and the file it leads to as they were.
void TestCliUnits::journalLinkNotFollowed_data() {
    // The three commands that read or rewrite the journal kept next to an archive.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("history") << QStringList{"history", "autori", "1"};
    QTest::newRow("show --previous") << QStringList{"show", "autori", "1", "--previous", "1"};
    QTest::newRow("compact-history") << QStringList{"compact-history", "autori", "--keep", "0"};
}

void TestCliUnits::journalLinkNotFollowed() {
    QFETCH(QStringList, args);
    // The archive itself is a real file, so the failure can only come from the journal.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Uno"}})));
    const QString target = outside(QStringLiteral("elsewhere.storia"));
    const QByteArray elsewhere("not a journal, and not to be touched");
    QVERIFY(writeFile(target, elsewhere));
    QVERIFY(QFile::link(target, file("Autori.pro.storia")));
    const Run r = run(args);
    QCOMPARE(r.status, 4);
    QVERIFY(r.out.isEmpty());
    // One line only, beginning with impossibile and naming the journal's file.
    QVERIFY2(r.err.startsWith("foliarium-cli: impossibile ") && r.err.contains("Autori.pro.storia") &&
                 r.err.count('\n') == 1,
             r.err.constData());
    // compact-history must not have replaced or removed the link, and the file it leads to keeps
    // its bytes.
    QVERIFY(QFileInfo(file("Autori.pro.storia")).isSymLink());
    QCOMPARE(readFile(target), elsewhere);
}

// Placeholders: {folder} and {outside} become the two temporary folders and {output} the chosen
// path. Program files are refused by name in any case, through a symbolic or hard link, and the
// running executable through a link from anywhere; folders, FIFOs and devices are refused by type.
void TestCliUnits::outputRefused_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    const QString programFile = QStringLiteral("{output} è un file del programma: scegliere un altro file di uscita");
    QTest::newRow("the program") << "{folder}/Foliarium" << programFile;
    QTest::newRow("the tool, named in other capitals") << "{folder}/FOLIARIUM-CLI" << programFile;
    QTest::newRow("the guide") << "{folder}/Guida.pdf" << programFile;
    QTest::newRow("the program through a link") << "{outside}/link-to-program" << programFile;
    QTest::newRow("the store through a hard link") << "{outside}/hard-link-to-store" << programFile;
    QTest::newRow("the running tool through a link, wherever it is") << "{outside}/link-to-tool" << programFile;
    QTest::newRow("a folder") << "{outside}/folder"
                              << "impossibile scrivere il file {output}: è una cartella, non un file normale";
    QTest::newRow("a FIFO") << "{outside}/fifo"
                            << "impossibile scrivere il file {output}: è una FIFO, non un file normale";
    QTest::newRow("a device") << "/dev/full"
                              << "impossibile scrivere il file {output}: è un dispositivo, non un file normale";
}

void TestCliUnits::outputRefused() {
    QFETCH(QString, output);
    QFETCH(QString, message);
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "x;echo preso >/tmp/f;#"}})));
    // Writes the three program files as executable scripts so they look like programs.
    for (const char* name : {"Foliarium", "foliarium-cli", "Guida.pdf"}) {
        QVERIFY(writeFile(file(QLatin1String(name)), "#!/bin/sh\necho programma\n"));
        QVERIFY(QFile::setPermissions(file(QLatin1String(name)),
                                      QFile::permissions(file(QLatin1String(name))) | QFile::ExeOwner));
    }
    QVERIFY(QFile::link(file("Foliarium"), outside("link-to-program")));
    // A hard link shares the file's inode, so only a check on the file itself, not its name, can
    // see it is unins000.dll.
    QVERIFY(::link(QFile::encodeName(file("unins000.dll")).constData(),
                   QFile::encodeName(outside("hard-link-to-store")).constData()) == 0);
    // Commands run in this process, so the running tool is the test's own executable.
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), outside("link-to-tool")));
    QVERIFY(QDir(m_outside->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(::mkfifo(QFile::encodeName(outside("fifo")).constData(), 0600) == 0);
    output.replace(QStringLiteral("{folder}"), m_dir->path()).replace(QStringLiteral("{outside}"), m_outside->path());
    message.replace(QStringLiteral("{output}"), output);
    // Snapshots of both folders, to show afterwards that the refused export created and changed
    // nothing.
    const QStringList before = folderState(m_dir->path());
    const QStringList outsideBefore = folderState(m_outside->path());

    const Run r = run({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"),
                       QStringLiteral("csv"), QStringLiteral("--output"), output});
    QCOMPARE(r.status, 4);
    QVERIFY(r.out.isEmpty());
    // The whole of standard error is this one line, with the program prefix and a newline.
    QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("foliarium-cli: ") + message + QLatin1Char('\n'));
    QCOMPARE(folderState(m_dir->path()), before);
    QCOMPARE(folderState(m_outside->path()), outsideBefore);
}

// Overwrites an existing file with mode 0755; afterwards the export is there, starting with the
// CSV header Numero, and no execute bit is left for owner, group or others.
void TestCliUnits::outputNeverExecutable() {
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "x;echo preso >/tmp/f;#"}})));
    const QString target = outside(QStringLiteral("script"));
    QVERIFY(writeFile(target, "#!/bin/sh\n"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0755) == 0);
    const Run r = run({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"),
                       QStringLiteral("csv"), QStringLiteral("--output"), target});
    QCOMPARE(r.status, 0);
    QVERIFY(readFile(target).startsWith("Numero,"));
    QCOMPARE(modeOf(target) & 0111, mode_t(0));
}

// Twenty cards, each with a 400-byte memo, give a CSV well past the 4096-byte limit set below.
void TestCliUnits::outputWriteFailureGivesSystemCause() {
    // A file size limit makes the write fail with the system's EFBIG; the earlier file stays.
    QByteArray archive;
    for (int i = 0; i < 20; ++i)
        archive += rawCard(kAutore, {{"Autore", QByteArray(40, 'a')}, {"Biografia", QByteArray(400, 'b')}});
    QVERIFY(writeFile(file("Autori.pro"), archive));
    const QString target = outside(QStringLiteral("autori.csv"));
    QVERIFY(writeFile(target, "earlier"));
    // With SIGXFSZ ignored, going past the size limit makes write() fail with EFBIG instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so setrlimit can put the saved value back without extra
    // privilege.
    limited.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const Run r = run({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"),
                       QStringLiteral("csv"), QStringLiteral("--output"), target});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(r.status, 4);
    QVERIFY2(r.err.startsWith("foliarium-cli: impossibile scrivere il file " + QFile::encodeName(target)), r.err);
    // The cause is the system's text for EFBIG, taken from strerror rather than written out.
    QVERIFY2(r.err.contains(QByteArray(std::strerror(EFBIG))), r.err);
    // The failed write leaves the file that was there before untouched.
    QCOMPARE(readFile(target), QByteArray("earlier"));
}

void TestCliUnits::searchOverYears() {
    // Three year files and one that cannot be read (a folder in its place): every readable year is
    // searched, its lines after its year, by year and then in listing order; the unreadable one is
    // named on standard error and the search still succeeds.
    QVERIFY(
        writeFile(file("2025.art"), rawCard(kArticolo, {{"Titolo", "Zeta"}, {"Testo", "Il governo Draghi"}}) +
                                        rawCard(kArticolo, {{"Titolo", "Alfa"}, {"Testo", "Draghi e il governo"}})));
    QVERIFY(writeFile(file("2023.art"), rawCard(kArticolo, {{"Titolo", "Media"}, {"Testo", "I governi Draghi"}})));
    QVERIFY(writeFile(file("2024.art"), rawCard(kArticolo, {{"Titolo", "Nessuno"}, {"Testo", "Nulla"}})));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("2022.art")));
    // Writes each output line as its first cell, then its second cut to 50 characters and trimmed,
    // then the third if present: a year search gives year and title, as in 2023 Media.
    const auto titles = [](const QByteArray& out) {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(u'\t');
            lines << cells[0] + u' ' + cells[1].left(50).trimmed() + (cells.size() > 2 ? u' ' + cells[2] : QString());
        }
        return lines;
    };

    // With --extended the two words match in either order, and governi counts too; years come in
    // rising order, and inside 2025 Alfa comes before Zeta although Zeta is the file's first card.
    Run r = run({"search", "--extended", "anni", "testo=draghi governo"});
    QCOMPARE(r.status, 0);
    QCOMPARE(titles(r.out), (QStringList{"2023 Media", "2025 Alfa", "2025 Zeta"}));
    // The folder named 2022.art takes one line on standard error, while the status stays 0.
    QVERIFY2(r.err.startsWith("foliarium-cli: impossibile leggere l'archivio 2022.art ("), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);

    // A range leaves out the years outside it; the specified rule finds the words as typed.
    r = run({"search", "2024-2025", "testo=draghi"});
    QCOMPARE(r.status, 0);
    QCOMPARE(titles(r.out), (QStringList{"2025 Alfa", "2025 Zeta"}));
    QVERIFY(r.err.isEmpty());
    r = run({"search", "--number", "2023-2025", "testo=governo"});
    // Zeta is card 1 and Alfa card 2 in 2025.art; listing order puts Alfa first, so the first line
    // starts with year 2025, number 2 and A.
    QCOMPARE(QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts).first().left(8), QStringLiteral("2025\t2\tA"));

    // The card number comes after the year, the excerpt last.
    r = run({"search", "--extended", "--context", "--number", "2023", "testo=governo"});
    // A single year gives no year column; the title is fitted to 50 columns, the empty Data and
    // Autore padded to 10 and 30, and after a tab comes the excerpt with the matched word in
    // brackets.
    QCOMPARE(QString::fromUtf8(r.out), "1\t" + fitColumn(u"Media", 50) + "  Data: " + QString(10, u' ') +
                                           "  Autore: " + QString(30, u' ') + "  Testata: " + "\tI [governi] Draghi\n");
    // The same search over the range 2023-2023 puts the year in front of the card number.
    r = run({"search", "--extended", "--context", "--number", "2023-2023", "testo=governo"});
    QVERIFY(r.out.startsWith("2023\t1\tMedia "));
    QVERIFY(r.out.endsWith("\tI [governi] Draghi\n"));

    // No year archive in the range: nothing to search.
    r = run({"search", "2000-2010"});
    // A range with no year file in it fails with status 4 instead of printing nothing.
    QCOMPARE(r.status, 4);
    QVERIFY(r.err.contains("nessun archivio annuale dal 2000 al 2010"));
}

// The main function runs every private slot found through the meta-object, so the test functions
// defined after it run as well.
QTEST_GUILESS_MAIN(TestCliUnits)

// A step of the backup that fails (a full disk in the middle of an archive or of an attachment, a flush
// the disk refuses): status 4, one line that names the cause, nothing on standard output, and no folder
// in DEST that looks like a finished backup; an earlier backup stays as it was.
void TestCliUnits::backupFailureLeavesNoBackup_data() {
    // writeBytes is how many bytes io lets through before writes fail, -1 with failFlush when the
    // flush is what fails. Per the row names, kAutoreSize + 100 stops inside the two-card archive
    // and 2 * kAutoreSize + 5000 gets past it and stops inside the 100000-byte attachment.
    QTest::addColumn<qint64>("writeBytes");
    QTest::addColumn<bool>("failFlush");
    QTest::newRow("disk full in the archive") << qint64(kAutoreSize + 100) << false;
    QTest::newRow("disk full in an attachment") << qint64(2 * kAutoreSize + 5000) << false;
    QTest::newRow("flush refused") << qint64(-1) << true;
}

void TestCliUnits::backupFailureLeavesNoBackup() {
    QFETCH(qint64, writeBytes);
    QFETCH(bool, failFlush);
    QVERIFY(writeFile(file("Autori.pro"), testcards::rawCard(kAutore, {{"Autore", "Uno"}}) +
                                              testcards::rawCard(kAutore, {{"Autore", "Due"}})));
    QVERIFY(QDir(m_dir->path()).mkpath("Documenti_Allegati"));
    QVERIFY(writeFile(file("Documenti_Allegati/a.pdf"), QByteArray(100000, 'p')));
    const QString dest = outside("copie");
    // A first backup without faults, so that an earlier backup exists and can be shown unchanged.
    QCOMPARE(run({"backup", dest}).status, 0);
    const QStringList before = folderState(dest);

    io::FaultPlan plan;
    plan.writeBytesAllowed = writeBytes;
    plan.failFlush = failFlush;
    io::injectFaults(plan);
    // --keep 1 would leave only the newest copy, so the failed run must not remove the earlier one
    // either.
    const Run r = run({"backup", dest, "--keep", "1"});
    // Faults are cleared before any check, because a failed QCOMPARE returns early and would leave
    // them set for later tests.
    io::clearFaults();
    QCOMPARE(r.status, 4);
    QVERIFY(r.out.isEmpty());
    const QString err = QString::fromUtf8(r.err);
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.startsWith(QStringLiteral("foliarium-cli: copia di sicurezza non riuscita (")), r.err.constData());
    QVERIFY2(err.contains(QLatin1String(failFlush ? "cannot flush" : "No space left on device")), r.err.constData());
    // The destination must list exactly what it did before the failed run: no new folder, and the
    // old copy still in place.
    QCOMPARE(folderState(dest), before);
}

// A write of the import that fails (a full disk in the first card, in the middle of a card, in a later
// block of cards; a flush the disk refuses): status 4, one line naming the cause, and the archive byte
// for byte as it was, the incomplete tail a crash left included; the journal is not touched. A full
// disk has room again once the file is cut back (`once`: the failure comes once); one that stays full
// still gets the archive's cards back as they were.
void TestCliUnits::importWriteFailureLeavesArchiveAsItWas_data() {
    // tail is the number of c bytes after the two whole cards, standing for what a crash left;
    // once makes the write failure happen a single time.
    QTest::addColumn<qint64>("writeBytes");
    QTest::addColumn<bool>("failFlush");
    QTest::addColumn<bool>("once");
    QTest::addColumn<int>("tail");
    QTest::newRow("disk full at once") << qint64(0) << false << false << 100;
    QTest::newRow("disk full inside the second card")
        << qint64(kTestataSize + kTestataSize / 2) << false << true << 100;
    QTest::newRow("disk full in a later block") << qint64(2 * 1024 * 1024) << false << true << 100;
    // The same later block with the disk staying full and no tail: the cards already there still
    // have to come back as they were.
    QTest::newRow("disk staying full in a later block") << qint64(2 * 1024 * 1024) << false << false << 0;
    QTest::newRow("flush refused") << qint64(-1) << true << false << 100;
}

void TestCliUnits::importWriteFailureLeavesArchiveAsItWas() {
    QFETCH(qint64, writeBytes);
    QFETCH(bool, failFlush);
    QFETCH(bool, once);
    QFETCH(int, tail);
    const QByteArray archive = testcards::rawCard(kTestata, {{"Testata", "Uno"}}) +
                               testcards::rawCard(kTestata, {{"Testata", "Due"}}) + QByteArray(tail, 'c');
    QVERIFY(writeFile(file("Testate.pro"), archive));
    // 400 rows, each with a two-line memo in quotes split by a bare LF, and a CRLF between rows.
    QByteArray csv("Testata,Collaboratori\r\n");
    for (int i = 0; i < 400; ++i) // about three blocks of cards
        csv += "Testata " + QByteArray::number(i) + ",\"prima riga\nseconda riga\"\r\n";
    QVERIFY(writeFile(outside("testate.csv"), csv));
    // Snapshot of the folder, journal included, to show that no other file is created or changed.
    const QStringList before = folderState(m_dir->path());

    io::FaultPlan plan;
    plan.writeBytesAllowed = writeBytes;
    plan.failFlush = failFlush;
    plan.once = once;
    io::injectFaults(plan);
    const Run r = run({"import", "testate", outside("testate.csv")});
    io::clearFaults();
    QCOMPARE(r.status, 4);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.errLines().first().startsWith(QStringLiteral(
                 "foliarium-cli: nessuna scheda aggiunta all'archivio Testate.pro: scrittura non riuscita (")),
             r.err.constData());
    QVERIFY2(r.err.contains(failFlush ? "write not completed" : "No space left on device"), r.err.constData());
    // The archive must match byte for byte, the tail of c bytes included.
    QCOMPARE(readFile(file("Testate.pro")), archive);
    QCOMPARE(folderState(m_dir->path()), before);

    // The same file with the disk sound: every row after the last whole card, over the incomplete tail.
    QCOMPARE(run({"import", "testate", outside("testate.csv")}).status, 0);
    const QByteArray after = readFile(file("Testate.pro"));
    // Two old cards and 400 new ones, and no tail left: the new cards are written after the last
    // whole card, over the c bytes.
    QCOMPARE(after.size(), 402 * kTestataSize);
    QCOMPARE(after.left(2 * kTestataSize), archive.left(2 * kTestataSize));
    // The last card is row 399, with the memo's bare LF stored as CR LF.
    QCOMPARE(
        after.mid(401 * kTestataSize),
        testcards::rawCard(kTestata, {{"Testata", "Testata 399"}, {"Collaboratori", "prima riga\r\nseconda riga"}}));
}

#include "tst_cliunits.moc"
