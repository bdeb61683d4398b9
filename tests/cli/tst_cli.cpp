// foliarium-cli run as a user runs it: the real executable on fixture folders, its output and exit
// status against values built here; the password on a pseudo-terminal; CSV and JSON read back by
// Python's csv and json modules.
#include "clifixture.h"
#include "core/bulkadd.h"
#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/exporttable.h"
#include "core/recordfile.h"
#include "core/search.h"
#include "support/cards.h"
#include "support/office.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace clitest;

namespace {

// Runs a program to its end and returns its exit status and both outputs. If the program cannot
// start, or has not finished within 60 seconds, qFatal stops the whole test run rather than one
// test.
Run runProgram(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    if (!input.isEmpty())
        p.write(input);
    // Standard input is closed even when there is no input, so a program that reads to end of
    // input finishes instead of waiting.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    Run r;
    // A crash gives -1, a value no test expects as an exit status, so the status comparison fails.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The rows of a CSV file as Python's csv module reads them (an empty array when it cannot).
QJsonArray csvReadByPython(const QString& path) {
    // The script comes after -c and the path becomes sys.argv[1]. newline='' lets the csv module
    // handle line breaks inside quoted cells itself. The output is one JSON array of rows, each an
    // array of strings.
    const Run read = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))"),
         path});
    // A failing read gives an empty array, so the callers' row-count checks fail instead of a
    // parse error hiding the cause.
    return read.status == 0 ? QJsonDocument::fromJson(read.out).array() : QJsonArray();
}

// Cuts to `width`, then pads with blanks: ("Rossi Mario", 30) gives its 11 letters and 19 blanks,
// and a longer text loses its tail. This is how the expected columns of the search listing are
// built.
QString fitted(const QString& s, int width) {
    return s.left(width).leftJustified(width, QLatin1Char(' '));
}

} // namespace

// Each slot runs on two fresh temporary folders made by init: m_dir is the program folder, holding
// a copy of the password store, and m_outside holds password files and outputs, so they never
// change m_dir's folderState.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void helpListsCommandsAndStatuses();
    void password_data();
    void password();
    void passwordFromPipe_data();
    void passwordFromPipe();
    void passwordAskedOnTerminalWithoutEcho_data();
    void passwordAskedOnTerminalWithoutEcho();
    void checkSoundFolder();
    void checkReportsWhatNeedsAttention();
    void checkNamesLinkInArchivePlace();
    void checkFinishesCardTornBySave();
    void checkNamesUnreadableJournal();
    void checkUndoesInterruptedImport();
    void checkNamesSyncClientFolder();
    void abandonedTemporariesRemovedAtStart();
    void cardTextEscapedOnTerminal();
    void searchListsCardsInListingOrder();
    void searchAgreesWithSearchEngine();
    void searchExtendedOverYears();
    void showCard();
    void historyOfSavedCard();
    void compactHistoryWaitsForArchiveLock();
    void duplicatesListsGroups();
    void exportCsvAndJsonReadBackByPython();
    void exportToFileReplacesItWhole();
    void exportOverProgramRefused();
    void exportCsvFormulaStaysTextInLibreOffice();
    void standardOutputFailureGivesSystemCause();
    void exportEveryArchiveFieldByField_data();
    void exportEveryArchiveFieldByField();
    void exportWorkbookAsTheExportWindowWritesIt_data();
    void exportWorkbookAsTheExportWindowWritesIt();
    void exportCitationsOverYears();
    void errorsAreOneLine_data();
    void errorsAreOneLine();
    void backupCopiesAndVerifies();
    void backupKeepsLastOfItsOwn();
    void importOfExportIsByteIdentical_data();
    void importOfExportIsByteIdentical();
    void importDryRunWritesNothing();
    void importFailingRowWritesNothing_data();
    void importFailingRowWritesNothing();

private:
    // Every run gets --folder m_dir and --password-file, with the installed password unless a test
    // passes another.
    Run cli(const QStringList& args, const QString& password = kPassword);
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString m_cli = QStringLiteral(FOLIARIUM_CLI);
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept apart from m_dir so the password file and the exports are not part of the folder state
    // the tests compare.
    std::unique_ptr<QTemporaryDir> m_outside; // password files and outputs, apart from the folder
};

// A workbook export killed before its rename left its temporary file; the tool, once the password is
// right, removes it before its command, as the program does at its start. A wrong password touches nothing.
void TestCli::abandonedTemporariesRemovedAtStart() {
    // A temporary with the ".~" start and ".part" end that the test expects the tool to clear
    // away.
    const QString left = file(QStringLiteral(".~Autori.xls.k3j.part"));
    QVERIFY(writeFile(left, "half a workbook"));
    // A wrong password exits with status 2 before any cleanup, so the temporary is still there.
    QCOMPARE(cli({QStringLiteral("check")}, QStringLiteral("sbagliata")).status, 2);
    QVERIFY(QFile::exists(left));
    // With the right password the same command succeeds and the temporary is gone.
    QCOMPARE(cli({QStringLiteral("check")}).status, 0);
    QVERIFY(!QFile::exists(left));
}

void TestCli::init() {
    // Replacing the pointers deletes the previous test's folders, so no test sees another's files.
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_outside->isValid());
    // The store is copied from the source tree, so each test starts from the store as installed
    // even when an earlier test changed or removed its copy.
    QVERIFY(QFile::copy(QStringLiteral(FOLIARIUM_SOURCE_DIR "/data/unins000.dll"), file("unins000.dll")));
}

Run TestCli::cli(const QStringList& args, const QString& password) {
    // The file is truncated before writing, so a shorter password fully replaces a longer one. The
    // trailing newline is there as when it is typed at a shell.
    const QString passwordFile = m_outside->filePath(QStringLiteral("password"));
    QFile f(passwordFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the password file");
    f.write(password.toUtf8() + "\n");
    f.close();
    return runProgram(
        m_cli,
        QStringList{QStringLiteral("--folder"), m_dir->path(), QStringLiteral("--password-file"), passwordFile} + args);
}

void TestCli::helpListsCommandsAndStatuses() {
    // --help needs neither the folder nor the password.
    const Run r = runProgram(m_cli, {QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    const QString help = QString::fromUtf8(r.out);
    // Each fragment must appear literally in the help; QVERIFY2 names the missing one.
    for (const char* word : {"check",
                             "search ARCHIVIO CAMPO=CHIAVE",
                             "show ARCHIVIO N",
                             "--format xls|csv|json",
                             "--folder",
                             "--password-file",
                             "--number",
                             "--json",
                             "--output",
                             "Stato di uscita",
                             "preceduto da un apostrofo",
                             "come \\xHH",
                             "pipe",
                             "history ARCHIVIO N",
                             "show ARCHIVIO N --previous K",
                             "compact-history ARCHIVIO --keep N",
                             "--previous K",
                             "--keep N",
                             "ARCHIVIO.storia",
                             "backup DEST [--keep N]",
                             "import ARCHIVIO FILE.csv [--dry-run]",
                             "--dry-run"})
        QVERIFY2(help.contains(QLatin1String(word)), word);
    // Each exit status from 0 to 4 must have a line of its own: a newline, two blanks, the digit,
    // two blanks, then some text.
    for (int status = 0; status <= 4; ++status)
        QVERIFY(help.contains(QRegularExpression(QStringLiteral("\\n  %1  \\S").arg(status))));
}

void TestCli::password_data() {
    QTest::addColumn<QString>("typed");
    // In the store column, empty keeps the installed store, "-" deletes it, and any other bytes
    // replace the store's content.
    QTest::addColumn<QByteArray>("store"); // empty: as installed; "-": no store
    QTest::addColumn<int>("status");
    QTest::newRow("as installed") << kPassword << QByteArray() << 0;
    // Blanks and a tab around the password, and capital letters, are still accepted.
    QTest::newRow("a-z in capitals, blanks around") << QStringLiteral("  VarCodiProvaOK \t") << QByteArray() << 0;
    QTest::newRow("wrong") << QStringLiteral("varcodiprova") << QByteArray() << 2;
    // An empty or blank password is refused even with no store, or a store without a value, so a
    // missing store never opens the folder.
    QTest::newRow("empty") << QString() << QByteArray() << 2;
    QTest::newRow("empty, no store") << QString() << QByteArray("-") << 2;
    QTest::newRow("blank, no store") << QStringLiteral(" \t ") << QByteArray("-") << 2;
    QTest::newRow("empty, store without value") << QString() << QByteArray("[Accesso]\r\nValore=\r\n") << 2;
    // A no-break space is not trimmed like a blank, so the text no longer matches.
    QTest::newRow("no-break space after it") << kPassword + QChar(0xA0) << QByteArray() << 2;
}

void TestCli::password() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, store);
    QFETCH(int, status);
    if (store == "-")
        QVERIFY(QFile::remove(file("unins000.dll")));
    else if (!store.isEmpty())
        QVERIFY(writeFile(file("unins000.dll"), store));
    // One author card, so a right password shows it and a wrong one must show nothing.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}})));
    const QStringList before = folderState(m_dir->path());
    const Run r = cli({QStringLiteral("show"), QStringLiteral("autori"), QStringLiteral("1")}, typed);
    QCOMPARE(r.status, status);
    // A refusal prints nothing on standard output and exactly one line on standard error.
    if (status == 2) {
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.errLines(), QStringList{QStringLiteral("foliarium-cli: Attenzione: password errata.")});
    } else {
        QVERIFY(r.out.contains("Autore: Verga\n"));
    }
    // Neither outcome creates or changes a file in the program folder.
    QCOMPARE(folderState(m_dir->path()), before);
}

void TestCli::passwordFromPipe_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::newRow("right") << kPassword << 0;
    QTest::newRow("wrong") << QStringLiteral("sbagliata") << 2;
}

void TestCli::passwordFromPipe() {
    QFETCH(QString, typed);
    QFETCH(int, status);
    // A process substitution, as a shell user writes it, and a named FIFO.
    const Run substituted =
        runProgram(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec \"$0\" --folder \"$1\" --password-file <(printf '%s\\n' \"$2\") check"), m_cli,
                    m_dir->path(), typed});
    QCOMPARE(substituted.status, status);
    // An empty folder makes check end on the line that there is no archive to check.
    if (status == 0)
        QCOMPARE(substituted.outLines().last(), QStringLiteral("Esito: nessun archivio da controllare."));
    else
        QCOMPARE(substituted.errLines(), QStringList{QStringLiteral("foliarium-cli: Attenzione: password errata.")});

    const QString fifo = m_outside->filePath(QStringLiteral("fifo"));
    // The background writer blocks on the FIFO until the tool opens it. Its "\r\n" ending tests
    // that a CR before the newline is trimmed away.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const Run named = runProgram(QStringLiteral("bash"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("printf '%s\\r\\n' \"$3\" >\"$2\" & exec \"$0\" --folder \"$1\" "
                                                 "--password-file \"$2\" check"),
                                  m_cli, m_dir->path(), fifo, typed});
    // A named FIFO gives the same status as the substitution.
    QCOMPARE(named.status, status);
}

void TestCli::passwordAskedOnTerminalWithoutEcho_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    // The right password in mixed case, as the tool folds a-z.
    QTest::newRow("right") << QStringLiteral("VarCodiProvaOk") << 0;
    QTest::newRow("wrong") << QStringLiteral("sbagliataXYZ") << 2;
}

void TestCli::passwordAskedOnTerminalWithoutEcho() {
    QFETCH(QString, typed);
    QFETCH(int, status);
    // The tool runs on a pseudo-terminal; the script types when the prompt appears and reports what the
    // terminal showed.
    const Run r =
        runProgram(QStringLiteral("python3"), {QStringLiteral(FOLIARIUM_TEST_DIR "/cli/on_terminal.py"), typed, m_cli,
                                               QStringLiteral("--folder"), m_dir->path(), QStringLiteral("check")});
    // A negative status means the script itself failed; its standard error explains why.
    QVERIFY2(r.status >= 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value("status").toInt(), status);
    const QString screen = result.value("screen").toString();
    QVERIFY2(screen.startsWith(QStringLiteral("Password di accesso: ")), qPrintable(screen));
    // The typed text must not appear on the screen: echo is off while it is read.
    QVERIFY2(!screen.contains(typed), qPrintable(screen));
    if (status == 0)
        QVERIFY(screen.contains(QStringLiteral("Esito: nessun archivio da controllare.")));
    else
        QVERIFY(screen.contains(QStringLiteral("Attenzione: password errata.")));
    // Echo must be on again after the tool ends, whatever the result.
    QVERIFY(result.value("echo_restored").toBool());
}

// check names a program folder inside a sync client's folder before the archives, and reads on.
void TestCli::checkNamesSyncClientFolder() {
    // The program folder is made inside a folder named after a sync client, the situation the
    // check must name.
    const QString folder = file("Nextcloud/Foliarium");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(file("unins000.dll"), folder + QStringLiteral("/unins000.dll")));
    QVERIFY(writeFile(folder + QStringLiteral("/Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}})));
    const QString passwordFile = m_outside->filePath(QStringLiteral("password"));
    // The password file is written here because cli() always points --folder at m_dir.
    QVERIFY(writeFile(passwordFile, kPassword.toUtf8() + "\n"));
    const Run r = runProgram(m_cli, {QStringLiteral("--folder"), folder, QStringLiteral("--password-file"),
                                     passwordFile, QStringLiteral("check")});
    QCOMPARE(r.status, 0);
    const QStringList lines = r.outLines();
    QVERIFY(!lines.isEmpty());
    // The first line names the sync folder by its canonical path, so a temporary path reached
    // through links is expected resolved.
    QVERIFY2(lines.first().startsWith(QStringLiteral("Cartella del programma: la cartella ") +
                                      QFileInfo(file("Nextcloud")).canonicalFilePath() +
                                      QStringLiteral(" è sincronizzata da Nextcloud")),
             qPrintable(lines.first()));
    // After the notice, check still reads the archive beneath it.
    QVERIFY(lines.contains(QStringLiteral("Autori.pro: 1 scheda intera")));
}

void TestCli::checkSoundFolder() {
    // The second author card has no fields set and still counts as a whole card.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", latin(u"Pirandello")}}) + rawCard(kAutore, {})));
    QVERIFY(writeFile(file("2023.art"), rawCard(kArticolo, {{"Titolo", latin(u"Perché")}}, 'x')));
    const QStringList before = folderState(m_dir->path());
    const Run r = cli({QStringLiteral("check")});
    QCOMPARE(r.status, 0);
    // A missing Testate.pro is reported as absent and does not make the result fail; 2023.art is
    // read as a year's archive.
    QCOMPARE(r.outLines(), (QStringList{
                               QStringLiteral("Autori.pro: 2 schede intere"),
                               QStringLiteral("Testate.pro: assente (il programma lo crea al primo uso)"),
                               QStringLiteral("2023.art: 1 scheda intera"),
                               QStringLiteral("Esito: 2 archivi integri."),
                           }));
    QCOMPARE(folderState(m_dir->path()), before); // read-only: the missing Testate.pro is not made
}

void TestCli::checkReportsWhatNeedsAttention() {
    // Authors: two whole cards and 100 bytes of a third (a save cut short); the second card's Nazione
    // fills its 51 bytes with no zero byte.
    writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}}) +
                                      rawCard(kAutore, {{"Autore", "Svevo"}, {"Nazione", QByteArray(51, 'I')}}) +
                                      QByteArray(100, 'z'));
    // Sources: undefined bytes 0x81 and 0x9D in the name; 0x8D after the zero byte is a leftover and
    // does not count.
    QByteArray testata = rawCard(kTestata, {{"Testata", QByteArray("Il Mattino\x81\x9D")}});
    // A byte five into Telefono is set to 0x8D; the expected lines do not count it.
    testata[kTestata.field(u"Telefono")->offset + 5] = '\x8D';
    QVERIFY(writeFile(file("Testate.pro"), testata));
    // A directory with an archive's name, where a file should be.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("2024.art")));
    QVERIFY(writeFile(file("2025.art"), rawCard(kArticolo, {{"Titolo", "Uno"}})));
    writeFile(file("notes.art"), QByteArray(10, 'x')); // not a year: not an archive of the program
    const QStringList before = folderState(m_dir->path());

    const Run r = cli({QStringLiteral("check")});
    // Status 1 means some archive needs attention; this is a finding, not an error, so standard
    // error stays empty.
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.isEmpty());
    // "3 archivi su 4": notes.art is not counted, because its name is not a year.
    QCOMPARE(
        r.outLines(),
        (QStringList{
            QStringLiteral("Autori.pro: 2 schede intere; da controllare:"),
            QStringLiteral("  coda incompleta di 100 byte dopo l'ultima scheda intera (il programma non la legge)"),
            QStringLiteral("  1 campo senza byte zero (letti per tutta la larghezza)"),
            QStringLiteral("  scheda 2, campo Nazione: manca il byte zero"),
            QStringLiteral("Testate.pro: 1 scheda intera; da controllare:"),
            QStringLiteral("  2 byte non definiti in Windows-1252 in 1 campo"),
            QStringLiteral("  scheda 1, campo Testata: 2 byte non definiti in Windows-1252"),
            QStringLiteral("2024.art: al suo posto c'è una cartella o un altro oggetto che non è un file; "
                           "da controllare"),
            QStringLiteral("2025.art: 1 scheda intera"),
            QStringLiteral("Esito: 3 archivi su 4 da controllare."),
        }));
    // check only reads: the folder is byte for byte as before.
    QCOMPARE(folderState(m_dir->path()), before);
}

void TestCli::checkNamesLinkInArchivePlace() {
    // A link in the program folder to a file elsewhere: check names it and neither reads nor writes
    // through it.
    const QString elsewhere = m_outside->filePath(QStringLiteral("altro.dat"));
    QVERIFY(writeFile(elsewhere, QByteArray(100, 'z')));
    // Autori.pro is a symbolic link to a file outside the folder.
    QVERIFY(QFile::link(elsewhere, file("Autori.pro")));
    QVERIFY(writeFile(file("Testate.pro"), rawCard(kTestata, {{"Testata", "Il Sole"}})));
    const Run r = cli({QStringLiteral("check")});
    QCOMPARE(r.status, 1);
    // The link is named with its target and counted as needing attention; Testate.pro is still
    // read.
    QCOMPARE(r.outLines(), (QStringList{
                               QStringLiteral("Autori.pro: è un collegamento simbolico a ") + elsewhere +
                                   QStringLiteral(", non un file (il programma non lo segue); da controllare"),
                               QStringLiteral("Testate.pro: 1 scheda intera"),
                               QStringLiteral("Esito: 1 archivio su 2 da controllare."),
                           }));
    // The link's target keeps its 100 bytes, so nothing was written through the link.
    QCOMPARE(readFile(elsewhere), QByteArray(100, 'z'));
}

// A save of an author card killed halfway through the card: check finishes it with the text the user
// saved, from the journal beside the archive, says so, and finds nothing more to do the second time.
void TestCli::checkFinishesCardTornBySave() {
    const QByteArray first = rawCard(kAutore, {{"Autore", "Verga"}});
    const QByteArray before = rawCard(
        kAutore, {{"Autore", "Svevo"}, {"Biografia", QByteArray(3000, 'v')}, {"Pensiero", QByteArray(3000, 'p')}});
    const QByteArray after =
        rawCard(kAutore,
                {{"Autore", "Italo Svevo"}, {"Biografia", QByteArray(4500, 'w')}, {"Pensiero", QByteArray(4500, 'q')}});
    QVERIFY(writeFile(file("Autori.pro"), first + before));
    {
        RecordFile archive;
        // A write through RecordFile to the second card (seek(1)) records the earlier version in
        // Autori.pro.storia, the journal check reads back.
        QVERIFY(archive.open(file("Autori.pro"), kAutore.size) && archive.seek(1) && archive.write(after));
    }
    // The archive is then rewritten as a torn save: the first 8192 bytes of the new card followed
    // by the rest of the old one.
    QVERIFY(writeFile(file("Autori.pro"), first + after.left(8192) + before.mid(8192)));

    const Run r = cli({QStringLiteral("check")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.outLines(), (QStringList{
                               QStringLiteral("Autori.pro: 2 schede intere"),
                               QStringLiteral("  scheda 2 rimasta a metà di un salvataggio interrotto: completata "
                                              "con il testo salvato, da Autori.pro.storia"),
                               QStringLiteral("Testate.pro: assente (il programma lo crea al primo uso)"),
                               QStringLiteral("Esito: 1 archivio integro."),
                           }));
    // The second card is now the saved text whole, taken from the journal.
    QCOMPARE(readFile(file("Autori.pro")), first + after);

    const QStringList finished = folderState(m_dir->path());
    const Run again = cli({QStringLiteral("check")});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.outLines().first(), QStringLiteral("Autori.pro: 2 schede intere"));
    // The second run prints only the three plain lines, with no completion line.
    QCOMPARE(again.outLines().size(), 3);
    // The second run writes nothing.
    QCOMPARE(folderState(m_dir->path()), finished);
}

// An import killed after two of its three cards: check takes them off (the archive as before the
// import), says so, removes the mark, and finds nothing more to do the second time.
void TestCli::checkUndoesInterruptedImport() {
    const QByteArray sound = rawCard(kTestata, {{"Testata", "Il Sole"}});
    const QByteArray added = rawCard(kTestata, {{"Testata", "La Stampa"}});
    // One card from before the import, followed by the two cards the interrupted import added.
    QVERIFY(writeFile(file("Testate.pro"), sound + added + added));
    const qint64 size = kTestata.size;
    // The mark file an import leaves beside its archive, built with bulkadd::encode; check reads
    // it to know what to take off.
    QVERIFY(writeFile(file("Testate.pro.aggiunta"), bulkadd::encode({kTestata.size, size, size, 4 * size, {}})));

    const Run r = cli({QStringLiteral("check")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.outLines(), (QStringList{
                               QStringLiteral("Autori.pro: assente (il programma lo crea al primo uso)"),
                               QStringLiteral("Testate.pro: 1 scheda intera"),
                               QStringLiteral("  importazione interrotta: annullata, tolte le 2 schede che aveva "
                                              "aggiunto"),
                               QStringLiteral("Esito: 1 archivio integro."),
                           }));
    // Only the card from before the import is left.
    QCOMPARE(readFile(file("Testate.pro")), sound);
    // The mark is removed, so a second check has nothing to undo.
    QVERIFY(!QFile::exists(file("Testate.pro.aggiunta")));
    const Run again = cli({QStringLiteral("check")});
    // The second run prints only its three plain lines.
    QCOMPARE(again.outLines().size(), 3);
}

// A link in the journal's place: check names it, writes nothing and the archive needs attention.
void TestCli::checkNamesUnreadableJournal() {
    const QByteArray sound = rawCard(kTestata, {{"Testata", "Il Sole"}});
    QVERIFY(writeFile(file("Testate.pro"), sound));
    const QString elsewhere = m_outside->filePath(QStringLiteral("altro.dat"));
    QVERIFY(writeFile(elsewhere, QByteArray(100, 'z')));
    // The journal's name is a symbolic link to a file elsewhere.
    QVERIFY(QFile::link(elsewhere, file("Testate.pro.storia")));
    const Run r = cli({QStringLiteral("check")});
    QCOMPARE(r.status, 1);
    const QStringList lines = r.outLines();
    // value() gives an empty string when the line is missing, so a short output fails the
    // comparison without an out-of-range access.
    QCOMPARE(lines.value(1), QStringLiteral("Testate.pro: 1 scheda intera; da controllare:"));
    // The line starts with the system's reason for the refusal and ends saying that an interrupted
    // save cannot be completed.
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("  Testate.pro.storia illeggibile (is a symbolic link")),
             qPrintable(lines.value(2)));
    QVERIFY(lines.value(2).endsWith(QStringLiteral("un salvataggio interrotto non può essere completato")));
    QCOMPARE(lines.last(), QStringLiteral("Esito: 1 archivio su 1 da controllare."));
    // Nothing was written through the link or to the archive.
    QCOMPARE(readFile(elsewhere), QByteArray(100, 'z'));
    QCOMPARE(readFile(file("Testate.pro")), sound);
}

void TestCli::cardTextEscapedOnTerminal() {
    // On a terminal the card's ESC and BEL bytes come out as \x1b and \x07, not as commands to it.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga\x1b[2J\x07"}})));
    const Run r =
        runProgram(QStringLiteral("python3"), {QStringLiteral(FOLIARIUM_TEST_DIR "/cli/on_terminal.py"), kPassword,
                                               m_cli, QStringLiteral("--folder"), m_dir->path(), QStringLiteral("show"),
                                               QStringLiteral("autori"), QStringLiteral("1")});
    QVERIFY2(r.status >= 0, r.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(result.value("status").toInt(), 0);
    const QString screen = result.value("screen").toString();
    // The two bytes come out as the four-character texts \x1b and \x07.
    QVERIFY2(screen.contains(QStringLiteral("\nAutore: Verga\\x1b[2J\\x07\n")), qPrintable(screen));
    QVERIFY(!screen.contains(QChar(0x1b)));
    // No raw ESC or BEL byte reaches the terminal.
    QVERIFY(!screen.contains(QChar(0x07)));
}

void TestCli::searchListsCardsInListingOrder() {
    // Three article cards. The first and third have authors that contain "rossi" in different
    // cases; the second does not.
    writeFile(
        file("2024.art"),
        rawCard(kArticolo, {{"Titolo", latin(u"Zeta: la città")},
                            {"DataPub", "01/02/2024"},
                            {"Autore", "Rossi Mario"},
                            {"Testata", "  Corriere  "}}) +
            rawCard(kArticolo, {{"Titolo", "altro"}, {"Autore", "Bianchi"}}) +
            rawCard(kArticolo, {{"Titolo", latin(u"alfa È")}, {"Autore", "ROSSI Anna"}, {"Testata", "Il Giorno"}}));
    // The expected listing line: the title in 50 columns, the date in 10, the author in 30, then
    // the source with its blanks trimmed.
    const QString zeta = fitted(QStringLiteral("Zeta: la città"), 50) + QStringLiteral("  Data: 01/02/2024") +
                         QStringLiteral("  Autore: ") + fitted(QStringLiteral("Rossi Mario"), 30) +
                         QStringLiteral("  Testata: Corriere");
    // An empty date still takes its 10 columns of blanks.
    const QString alfa = fitted(QStringLiteral("alfa È"), 50) + QStringLiteral("  Data: ") + fitted(QString(), 10) +
                         QStringLiteral("  Autore: ") + fitted(QStringLiteral("ROSSI Anna"), 30) +
                         QStringLiteral("  Testata: Il Giorno");

    // The key "rossi " matches both Rossi authors, ignoring case and its trailing blank. Card 3
    // (alfa) is listed before card 1 (Zeta), which is not the archive's order.
    Run r = cli({QStringLiteral("search"), QStringLiteral("2024"), QStringLiteral("autore=rossi ")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.outLines(), (QStringList{alfa, zeta}));

    // Two criteria must both hold for a card to be listed.
    r = cli({QStringLiteral("search"), QStringLiteral("--number"), QStringLiteral("2024"),
             QStringLiteral("Autore=ROSSI"), QStringLiteral("Titolo=CITTÀ")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.isEmpty()); // À is not folded to à
    r = cli({QStringLiteral("search"), QStringLiteral("--number"), QStringLiteral("2024"),
             QStringLiteral("Autore=ROSSI"), QStringLiteral("Titolo=CITTà")});
    // --number puts the card's number and a tab before the line; "CITTà" matches "città" only when
    // its accented letter is written in lower case.
    QCOMPARE(r.outLines(), QStringList{QStringLiteral("1\t") + zeta});

    // --json gives one object per card found, here only card 3.
    r = cli(
        {QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("2024"), QStringLiteral("Testata=gior")});
    QCOMPARE(r.status, 0);
    const QJsonArray cards = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards[0].toObject().value("Numero").toInt(), 3);
    QCOMPARE(cards[0].toObject().value("Titolo").toString(), QStringLiteral("alfa È"));
    // Each object holds Numero plus every field of the article layout.
    QCOMPARE(cards[0].toObject().size(), 1 + int(kArticolo.fields.size()));
}

void TestCli::searchExtendedOverYears() {
    // The syntax scripts rely on: --extended, --context and a range of years, each line after its
    // year and a tab, JSON objects with their year; an unreadable year file named on standard error.
    writeFile(file("2024.art"), rawCard(kArticolo, {{"Titolo", latin(u"Il caffè sospeso")},
                                                    {"Autore", latin(u"Rossì")},
                                                    {"Testo", latin(u"Al bar.\r\nIl governo Draghi e l’economia.")}}) +
                                    rawCard(kArticolo, {{"Titolo", "Altro"}, {"Testo", "Niente"}}));
    // The 2021 card has "Caffe" without an accent.
    writeFile(file("2021.art"), rawCard(kArticolo, {{"Titolo", "Caffe e governi"}, {"Autore", "Rossi"}}));
    // 2022.art is a symbolic link, which the tool refuses to read; it must say so on standard
    // error and search the other years.
    QVERIFY(QFile::link(file("2021.art"), file("2022.art")));
    const QString caffe = fitted(QStringLiteral("Il caffè sospeso"), 50) + QStringLiteral("  Data: ") +
                          fitted(QString(), 10) + QStringLiteral("  Autore: ") + fitted(QStringLiteral("Rossì"), 30) +
                          QStringLiteral("  Testata: ");

    // "anni" covers every year. With --extended the words of the Testo key match in any order, and
    // the straight apostrophe of "l'economia" matches the curly one in the text.
    Run r = cli({QStringLiteral("search"), QStringLiteral("--extended"), QStringLiteral("--context"),
                 QStringLiteral("--number"), QStringLiteral("anni"), QStringLiteral("Autore=rossi"),
                 QStringLiteral("Testo=l'economia draghi")});
    QCOMPARE(r.status, 0);
    // With --context the matching text follows a tab: its CR LF is shown as a blank and the
    // matched word "Draghi" is set in brackets.
    QCOMPARE(r.outLines(), QStringList{QStringLiteral("2024\t1\t") + caffe +
                                       QStringLiteral("\tAl bar. Il governo [Draghi] e l’economia.")});
    // Only the unreadable 2022.art is reported.
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.errLines().first().startsWith(QStringLiteral("foliarium-cli: impossibile leggere l'archivio 2022.art")),
             r.err.constData());

    // Without --extended the same keys find nothing; with it, both years in year order.
    r = cli({QStringLiteral("search"), QStringLiteral("2021-2024"), QStringLiteral("Titolo=caffe")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.outLines().size(), 1);
    // A range of years puts each line after its year and a tab.
    QVERIFY(r.outLines().first().startsWith(QStringLiteral("2021\tCaffe e governi ")));
    r = cli({QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("--extended"),
             QStringLiteral("2021-2024"), QStringLiteral("Titolo=caffe")});
    QCOMPARE(r.status, 0);
    const QJsonArray cards = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0].toObject().value("Anno").toInt(), 2021);
    // Anno is a JSON number, not a string.
    QVERIFY(cards[0].toObject().value("Anno").isDouble());
    QCOMPARE(cards[0].toObject().value("Titolo").toString(), QStringLiteral("Caffe e governi"));
    QCOMPARE(cards[1].toObject().value("Anno").toInt(), 2024);
    QCOMPARE(cards[1].toObject().value("Numero").toInt(), 1);
    // Over years each object has Anno and Numero besides the fields.
    QCOMPARE(cards[1].toObject().size(), 2 + int(kArticolo.fields.size()));
}

void TestCli::searchAgreesWithSearchEngine() {
    // Random cards over a small alphabet with both cases, accented letters and leftovers after the
    // zero bytes; random criteria. The tool must list what the search windows' engine lists.
    QRandomGenerator random(20261212);
    // A small alphabet with both cases and accented letters, so short random keys often match, in
    // both cases.
    const QString alphabet = QStringLiteral("aAbBèÈ ròO");
    auto word = [&](int maxLength) {
        QString s;
        const int n = int(random.bounded(maxLength + 1));
        for (int i = 0; i < n; ++i)
            s += alphabet[int(random.bounded(alphabet.size()))];
        return s;
    };
    const SearchTable& table = kTrovaAutori;
    QByteArray archive;
    // 400 cards. Each box's field is filled two times in three, with up to 40 characters in memos
    // and 12 elsewhere. The last argument of rawCard is either 'a' or a zero byte, giving the
    // leftovers named above.
    for (int i = 0; i < 400; ++i) {
        testcards::RawFieldList fields;
        for (const CriterionBox& box : table.boxes)
            if (random.bounded(3) != 0)
                fields.append(
                    {QString::fromLatin1(box.field->name), cp1252::fromUnicode(word(box.field->memo ? 40 : 12))});
        archive += rawCard(*table.layout, fields, random.bounded(2) ? 'a' : '\0');
    }
    QVERIFY(writeFile(file("Autori.pro"), archive));

    int roundsFiltering = 0; // rounds that found some cards but not all
    for (int round = 0; round < 12; ++round) {
        QStringList boxTexts(kCriterionBoxCount);
        QList<bool> used(kCriterionBoxCount, false);
        QStringList args{QStringLiteral("search"), QStringLiteral("--number"), QStringLiteral("autori")};
        // Each pass may add one criterion; a box drawn a second time is skipped, so a round can
        // have no criterion at all.
        for (int k = 0; k < int(random.bounded(3)); ++k) {
            const int box = int(random.bounded(kCriterionBoxCount));
            if (used[box])
                continue;
            used[box] = true;
            boxTexts[box] = word(2);
            args.append(QLatin1String(table.boxes[size_t(box)].field->name) + QLatin1Char('=') + boxTexts[box]);
        }
        QStringList expected;
        std::vector<FoundCard> found;
        // searchArchive is the search windows' engine; its results, numbered, are the lines the
        // tool must print.
        QVERIFY(searchArchive(file("Autori.pro"), table, boxTexts, found));
        for (const FoundCard& f : found)
            expected.append(QString::number(f.number) + QLatin1Char('\t') + f.line);
        const Run r = cli(args);
        QVERIFY2(r.status == 0, r.err.constData());
        // The first lines must equal the expected ones, and the newline count must equal their
        // number, so the tool prints no extra lines.
        QCOMPARE(QString::fromUtf8(r.out).split(QLatin1Char('\n')).mid(0, expected.size()), expected);
        QCOMPARE(r.out.count('\n'), expected.size());
        roundsFiltering += expected.size() > 0 && expected.size() < 400;
    }
    // At least 4 of the 12 rounds must list some cards but not all 400, so the comparison is not
    // passing only on searches that find everything or nothing.
    QVERIFY(roundsFiltering >= 4);
}

// duplicates: the groups of cards entered more than once, each as its first card reads; the folder is
// left as it was, and an archive without any says so.
void TestCli::duplicatesListsGroups() {
    // Cards 1 and 3 differ only in case, a leading blank and the source's case, so they form one
    // group. Card 2 has another title and card 4 another date.
    writeFile(file("2024.art"),
              rawCard(kArticolo, {{"Titolo", latin(u"Città")}, {"DataPub", "1/2/2024"}, {"Testata", "Corriere"}}) +
                  rawCard(kArticolo, {{"Titolo", "Altro"}, {"DataPub", "1/2/2024"}, {"Testata", "Corriere"}}) +
                  rawCard(kArticolo, {{"Titolo", latin(u" CITTÀ")}, {"DataPub", "1/2/2024"}, {"Testata", "corriere"}}) +
                  rawCard(kArticolo, {{"Titolo", latin(u"Città")}, {"DataPub", "2/2/2024"}, {"Testata", "Corriere"}}));
    writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}}) + rawCard(kAutore, {{"Autore", "Svevo"}}));
    const QStringList before = folderState(m_dir->path());
    Run r = cli({QStringLiteral("duplicates"), QStringLiteral("2024")});
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("2024.art: 1 gruppo di schede con lo stesso titolo, data di pubblicazione e testata\n"
                            "  schede 1, 3: Città | 1/2/2024 | Corriere\n"));
    r = cli({QStringLiteral("duplicates"), QStringLiteral("autori")});
    QCOMPARE(r.status, 0);
    // An archive without repeated cards says so in one line, with status 0.
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("Autori.pro: nessuna scheda inserita più volte\n"));
    QCOMPARE(folderState(m_dir->path()), before);
    r = cli({QStringLiteral("duplicates"), QStringLiteral("testate")});
    // A missing archive gives status 4, and the command does not create it.
    QCOMPARE(r.status, 4); // never created
    QVERIFY(!QFile::exists(file("Testate.pro")));
    QVERIFY(QString::fromUtf8(runProgram(m_cli, {QStringLiteral("--help")}).out)
                .contains(QStringLiteral("duplicates ARCHIVIO")));
}

void TestCli::showCard() {
    // Card 2 holds quotes, a memo with CR LF line breaks, and a Telefono that fills all 51 bytes
    // with no zero byte.
    writeFile(file("Testate.pro"), rawCard(kTestata, {{"Testata", "Primo"}}) +
                                       rawCard(kTestata, {{"Testata", latin(u"La Gazzetta è \"nostra\"")},
                                                          {"Collaboratori", "Verga\r\nSvevo\r\n"},
                                                          {"Telefono", QByteArray(51, '7')}}));
    Run r = cli({QStringLiteral("show"), QStringLiteral("testate"), QStringLiteral("2")});
    QCOMPARE(r.status, 0);
    const QString text = QString::fromUtf8(r.out);
    QVERIFY(text.startsWith(QStringLiteral("Scheda 2 di Testate.pro\nTestata: La Gazzetta è \"nostra\"\n")));
    // Memo lines are indented by four blanks; the final CR LF gives one more line, empty apart
    // from its indent.
    QVERIFY(text.contains(QStringLiteral("\nCollaboratori:\n    Verga\n    Svevo\n    \nEmail: \n")));
    // A field filled to its width is shown whole.
    QVERIFY(text.contains(QStringLiteral("\nTelefono: ") + QString(51, QLatin1Char('7')) + QLatin1Char('\n')));
    // The heading, one line per field, and three more for the memo's lines (Verga, Svevo and the
    // empty one).
    QCOMPARE(r.outLines().size(), 1 + int(kTestata.fields.size()) + 3);

    r = cli({QStringLiteral("show"), QStringLiteral("--json"), QStringLiteral("testate"), QStringLiteral("2")});
    QCOMPARE(r.status, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("Numero").toInt(), 2);
    QCOMPARE(o.value("Testata").toString(), QStringLiteral("La Gazzetta è \"nostra\""));
    // In JSON the memo's CR LF pairs become \n.
    QCOMPARE(o.value("Collaboratori").toString(), QStringLiteral("Verga\nSvevo\n"));
    QCOMPARE(o.value("Telefono").toString(), QString(51, QLatin1Char('7')));
    // An empty field is still present, as an empty string.
    QCOMPARE(o.value("Desc03").toString(), QString());
}

// A card saved over three times, as the editors save it: history lists its earlier versions newest
// first, show --previous shows each whole, and compact-history keeps the last of them.
void TestCli::historyOfSavedCard() {
    const auto author = [](const QByteArray& name, const QByteArray& judgement) {
        return rawCard(kAutore, {{"Autore", name}, {"Giudizio", judgement}});
    };
    // Card 2 starts as "Verga, prima stesura" with judgement g0.
    QVERIFY(writeFile(file("Autori.pro"), author("Uno", "g") + author(latin(u"Verga, prima stesura"), "g0")));
    // The time is taken before the saves, so the versions' expected date is the day they were
    // made.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Three saves of card 2 through RecordFile, the way the editors save; each keeps the version
    // it replaces in the journal.
    for (const QByteArray& judgement : {QByteArray("g1"), QByteArray("g2"), QByteArray("g3")}) {
        RecordFile archive;
        QVERIFY(archive.open(file("Autori.pro"), kAutoreSize) && archive.seek(1));
        QVERIFY(archive.write(author(latin(u"Verga ") + judgement, judgement)));
    }
    const QString host = QSysInfo::machineHostName();
    const QString day = QDateTime::fromMSecsSinceEpoch(before).toString(QStringLiteral("dd/MM/yyyy"));

    Run r = cli({QStringLiteral("history"), QStringLiteral("autori"), QStringLiteral("2")});
    QCOMPARE(r.status, 0);
    QStringList lines = r.outLines();
    QCOMPARE(lines.size(), 4);
    // Newest first: version 1 is the one with g2, replaced by the g3 save.
    QCOMPARE(lines[0], QStringLiteral("Scheda 2 di Autori.pro: 3 versioni precedenti"));
    const QStringList openings{QStringLiteral("Verga g2"), QStringLiteral("Verga g1"),
                               QStringLiteral("Verga, prima stesura")};
    for (int k = 1; k <= 3; ++k) {
        const QStringList columns = lines[k].split(QLatin1Char('\t'));
        // Six tab-separated columns: number, date, time, computer, one column not checked here,
        // and the start of the Autore field.
        QCOMPARE(columns.size(), 6);
        QCOMPARE(columns[0], QString::number(k));
        QCOMPARE(columns[1], day);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(columns[2]).hasMatch());
        QCOMPARE(columns[3], host);
        QCOMPARE(columns[5], openings[k - 1]);
    }

    r = cli({QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("autori"), QStringLiteral("2")});
    QCOMPARE(r.status, 0);
    lines = r.outLines();
    // With --json each version is one object on its own line, with no heading line.
    QCOMPARE(lines.size(), 3);
    for (int k = 1; k <= 3; ++k) {
        const QJsonObject o = QJsonDocument::fromJson(lines[k - 1].toUtf8()).object();
        QCOMPARE(o.value("Versione").toInt(), k);
        QCOMPARE(o.value("Data").toString(), day);
        QCOMPARE(o.value("Postazione").toString(), host);
        QCOMPARE(o.value("Inizio").toString(), openings[k - 1]);
    }

    for (int k = 1; k <= 3; ++k) {
        r = cli({QStringLiteral("show"), QStringLiteral("autori"), QStringLiteral("2"), QStringLiteral("--previous"),
                 QString::number(k)});
        QCOMPARE(r.status, 0);
        lines = r.outLines();
        QVERIFY2(
            lines[0].startsWith(QStringLiteral("Scheda 2 di Autori.pro, versione precedente %1: sostituita il %2 alle ")
                                    .arg(k)
                                    .arg(day)),
            qPrintable(lines[0]));
        QVERIFY(lines.contains(QStringLiteral("Autore: ") + openings[k - 1]));
        // Version k carries judgement g(3-k): k=1 gives g2 and k=3 gives g0.
        QVERIFY(lines.contains(QStringLiteral("Giudizio: g%1").arg(3 - k)));
    }
    r = cli({QStringLiteral("show"), QStringLiteral("--json"), QStringLiteral("autori"), QStringLiteral("2"),
             QStringLiteral("--previous=3")});
    QCOMPARE(r.status, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).object().value("Giudizio").toString(), QStringLiteral("g0"));
    // the card as it stands, untouched by all of this
    r = cli({QStringLiteral("show"), QStringLiteral("autori"), QStringLiteral("2")});
    // The current card still has g3: reading the history changes nothing.
    QVERIFY(r.outLines().contains(QStringLiteral("Giudizio: g3")));

    r = cli(
        {QStringLiteral("compact-history"), QStringLiteral("autori"), QStringLiteral("--keep"), QStringLiteral("1")});
    QCOMPARE(r.status, 0);
    // Only the start of the line is compared; the rest is not checked.
    QCOMPARE(r.outLines().value(0).left(62),
             QStringLiteral("Autori.pro.storia: 3 versioni precedenti prima, 1 versione ora"));
    r = cli({QStringLiteral("history"), QStringLiteral("autori"), QStringLiteral("2")});
    // After keeping one version, the heading and that version, g2, remain.
    QCOMPARE(r.outLines().size(), 2);
    QVERIFY(r.outLines()[1].endsWith(QStringLiteral("\tVerga g2")));
    r = cli({QStringLiteral("show"), QStringLiteral("autori"), QStringLiteral("2"), QStringLiteral("--previous"),
             QStringLiteral("2")});
    // A version removed by compaction gives status 4 and names how many versions are left.
    QCOMPARE(r.status, 4);
    QCOMPARE(r.errLines(),
             QStringList{QStringLiteral(
                 "foliarium-cli: la scheda 2 di Autori.pro ha 1 versione precedente: la versione 2 non c'è")});
    r = cli({QStringLiteral("history"), QStringLiteral("autori"), QStringLiteral("1")});
    QCOMPARE(r.status, 0);
    // A card that was never saved over has no earlier versions.
    QCOMPARE(r.outLines(), QStringList{QStringLiteral("Scheda 1 di Autori.pro: nessuna versione precedente")});
}

// compact-history rewrites the journal only under the archive's lock: while another program holds it
// (a save in progress elsewhere) the journal stays as it is, and the command finishes once it is released.
void TestCli::compactHistoryWaitsForArchiveLock() {
    QVERIFY(writeFile(file("Testate.pro"), rawCard(kTestata, {{"Testata", "Uno"}})));
    // Two writes without a seek replace the first card twice, each time adding a version to the
    // journal.
    for (const QByteArray& name : {QByteArray("Due"), QByteArray("Tre")}) {
        RecordFile archive;
        QVERIFY(archive.open(file("Testate.pro"), kTestataSize) &&
                archive.write(rawCard(kTestata, {{"Testata", name}})));
    }
    const QByteArray journal = readFile(file("Testate.pro.storia"));
    // 32 bytes plus, for each of the two saves, 128 bytes and two cards' worth of bytes.
    QCOMPARE(journal.size(), 32 + 2 * (128 + 2 * kTestataSize));
    // Run for its side effect: it writes the password file the QProcess below is pointed to.
    cli({QStringLiteral("check")}); // writes the password file the process below reads

    auto holder = std::make_unique<RecordFile>();
    QVERIFY(holder->open(file("Testate.pro"), kTestataSize));
    // This process takes the archive's lock, as another program saving would.
    auto lock = std::make_unique<RecordFile::Lock>(*holder);
    QVERIFY(lock->held());
    QProcess compact;
    compact.start(m_cli, {QStringLiteral("--folder"), m_dir->path(), QStringLiteral("--password-file"),
                          m_outside->filePath(QStringLiteral("password")), QStringLiteral("compact-history"),
                          QStringLiteral("testate"), QStringLiteral("--keep"), QStringLiteral("0")});
    QVERIFY(compact.waitForStarted());
    // Not done after 700 ms: the tool is waiting for the lock, and the journal is unchanged
    // meanwhile.
    QVERIFY(!compact.waitForFinished(700)); // waiting on the lock
    QCOMPARE(readFile(file("Testate.pro.storia")), journal);
    // The lock is released before the file it was taken on is closed.
    lock.reset();
    holder.reset();
    QVERIFY(compact.waitForFinished(60000));
    QCOMPARE(compact.exitCode(), 0);
    // With --keep 0 only the first 32 bytes of the journal are left.
    QCOMPARE(readFile(file("Testate.pro.storia")), journal.left(32));
}

void TestCli::exportCsvAndJsonReadBackByPython() {
    // Values that CSV must quote (comma, quote, line breaks) and JSON must escape (quote, backslash,
    // control character), and letters outside ASCII.
    // A lone CR must be quoted like CR LF; cells that a spreadsheet would compute get an apostrophe.
    const QList<QByteArray> names{latin(u"Città, \"La\""), QByteArray("back\\slash\x01"), QByteArray(""),
                                  latin(u"Perché€"),       QByteArray("riga\rdue"),       QByteArray("=2*21"),
                                  QByteArray("-3+4"),      QByteArray("@SUM(A1)"),        QByteArray("\tx"),
                                  QByteArray("a=b+c-d@e")};
    QByteArray archive;
    // Every card has a memo with CR LF and a judgement with blanks at both ends.
    for (const QByteArray& name : names)
        archive += rawCard(kAutore, {{"Autore", name}, {"Biografia", "riga 1\r\nriga 2"}, {"Giudizio", " ok "}});
    QVERIFY(writeFile(file("Autori.pro"), archive));

    const QString csvPath = m_outside->filePath(QStringLiteral("autori.csv"));
    Run r = cli({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"), QStringLiteral("csv"),
                 QStringLiteral("--output"), csvPath});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.isEmpty());
    const QJsonArray rows = csvReadByPython(csvPath);
    // A header row, then one row per card.
    QCOMPARE(rows.size(), 1 + names.size());
    // Numero, then one column per author field; column 6 is Biografia and column 10 Giudizio.
    QCOMPARE(rows[0].toArray().size(), 1 + int(kAutore.fields.size()));
    QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("Numero"));
    QCOMPARE(rows[0].toArray()[1].toString(), QStringLiteral("Autore"));
    QCOMPARE(rows[0].toArray()[6].toString(), QStringLiteral("Biografia"));

    const Run json = cli({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format=json"),
                          QStringLiteral("--output"), QStringLiteral("-")});
    QCOMPARE(json.status, 0);
    const QString jsonPath = m_outside->filePath(QStringLiteral("autori.json"));
    // The JSON is saved and read back by Python's json module, so it must be JSON that module
    // accepts.
    QVERIFY(writeFile(jsonPath, json.out));
    const Run jsonRead = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys\nprint(json.dumps(json.load(open(sys.argv[1], encoding='utf-8'))))"),
         jsonPath});
    QCOMPARE(jsonRead.status, 0);
    const QJsonArray objects = QJsonDocument::fromJson(jsonRead.out).array();
    QCOMPARE(objects.size(), names.size());

    for (int i = 0; i < names.size(); ++i) {
        const QString name = cp1252::toUnicode(names[i]);
        const QJsonArray row = rows[i + 1].toArray();
        QCOMPARE(row[0].toString(), QString::number(i + 1));
        // Only the first character decides: "=2*21" becomes "'=2*21" and "a=b+c-d@e" stays as it
        // is. The isEmpty test is needed because contains() of an empty string is true.
        const bool formula = QStringLiteral("=+-@\t\r").contains(name.left(1)) && !name.isEmpty();
        QCOMPARE(row[1].toString(), (formula ? QStringLiteral("'") : QString()) + name);
        // The memo's CR LF comes back as \n, as the csv module reads a quoted line break.
        QCOMPARE(row[6].toString(), QStringLiteral("riga 1\nriga 2"));
        // Blanks at both ends of a field are kept.
        QCOMPARE(row[10].toString(), QStringLiteral(" ok "));
        const QJsonObject o = objects[i].toObject();
        QCOMPARE(o.value("Numero").toInt(), i + 1);
        QCOMPARE(o.value("Autore").toString(), name);
        QCOMPARE(o.value("Biografia").toString(), QStringLiteral("riga 1\nriga 2"));
        QCOMPARE(o.value("Giudizio").toString(), QStringLiteral(" ok "));
    }
}

// Each of the three archives as CSV and JSON: every field of the card holds its own name, and comes
// back under its own header, in the card's order, with the memos' line breaks as "\n".
void TestCli::exportEveryArchiveFieldByField_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("autori") << "autori"
                            << "Autori.pro"
                            << QStringList{"Autore",    "Nazione", "Periodo",  "Corrente",   "Generi",
                                           "Biografia", "Opere",   "Pensiero", "Capolavoro", "Giudizio"};
    QTest::newRow("testate") << "testate"
                             << "Testate.pro" << QStringList{"Testata",   "Tipologia", "Periodicita",   "Casa",
                                                             "Direttore", "Tiratura",  "Collaboratori", "Email",
                                                             "Sito",      "Telefono",  "File01",        "File02",
                                                             "File03",    "Desc01",    "Desc02",        "Desc03"};
    QTest::newRow("articoli 2024") << "2024"
                                   << "2024.art"
                                   << QStringList{"Titolo", "DataPub", "Genere",      "Autore", "Testata", "NumTestata",
                                                  "Testo",  "Sintesi", "Valutazione", "Sito",   "Note",    "File01",
                                                  "File02", "File03",  "Desc01",      "Desc02", "Desc03"};
}

void TestCli::exportEveryArchiveFieldByField() {
    QFETCH(QString, archive);
    QFETCH(QString, file);
    QFETCH(QStringList, fields);
    // The layout matching the row's archive.
    const CardLayout& layout = archive == QLatin1String("autori")    ? kAutore
                               : archive == QLatin1String("testate") ? kTestata
                                                                     : kArticolo;
    // The value a field of card n holds: its name and the number; a memo has a second line.
    auto value = [](const FieldSpec& f, int n) {
        // Card 1's Autore holds "Autore 1"; a memo adds "\r\nseconda riga".
        QByteArray v = QByteArray(f.name) + ' ' + QByteArray::number(n);
        return f.memo ? v + "\r\nseconda riga" : v;
    };
    QByteArray cards;
    for (int n = 1; n <= 2; ++n) {
        testcards::RawFieldList values;
        for (const FieldSpec& f : layout.fields)
            values.append({QString::fromLatin1(f.name), value(f, n)});
        cards += rawCard(layout, values);
    }
    QVERIFY(writeFile(this->file(file), cards));
    auto expected = [&](const QString& name, int n) {
        const FieldSpec* f = layout.field(name);
        // The expected cell has CR LF turned into \n. A name the layout lacks gives a marker text
        // that fails the comparison.
        return f ? QString::fromLatin1(value(*f, n)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                 : QStringLiteral("<no field %1>").arg(name);
    };

    const QString csvPath = m_outside->filePath(QStringLiteral("archivio.csv"));
    QCOMPARE(
        cli({QStringLiteral("export"), archive, QStringLiteral("--format=csv"), QStringLiteral("--output"), csvPath})
            .status,
        0);
    const QJsonArray rows = csvReadByPython(csvPath);
    // The header row and two cards.
    QCOMPARE(rows.size(), 3);
    QStringList header;
    for (const QJsonValue& h : rows[0].toArray())
        header.append(h.toString());
    // The header lists Numero and then the fields in the card's order.
    QCOMPARE(header, QStringList{QStringLiteral("Numero")} + fields);
    for (int n = 1; n <= 2; ++n) {
        QStringList row, wanted{QString::number(n)};
        for (const QJsonValue& c : rows[n].toArray())
            row.append(c.toString());
        for (const QString& name : fields)
            wanted.append(expected(name, n));
        QCOMPARE(row, wanted);
    }

    // Without --output the JSON goes to standard output.
    const Run json = cli({QStringLiteral("export"), archive, QStringLiteral("--format=json")});
    QCOMPARE(json.status, 0);
    const QJsonArray objects = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(objects.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject o = objects[n - 1].toObject();
        // Each object has exactly Numero plus the fields, nothing more.
        QCOMPARE(o.size(), 1 + fields.size());
        QCOMPARE(o.value("Numero").toInt(), n);
        for (const QString& name : fields)
            QCOMPARE(o.value(name).toString(), expected(name, n));
    }
}

void TestCli::exportToFileReplacesItWhole() {
    QVERIFY(writeFile(file("2024.art"), rawCard(kArticolo, {{"Titolo", "Uno"}})));
    const QString target = m_outside->filePath(QStringLiteral("articoli.csv"));
    // Earlier content that a successful export must replace entirely.
    QVERIFY(writeFile(target, "earlier export"));
    // A folder that does not exist: nothing is written, the status says so.
    Run r = cli({QStringLiteral("export"), QStringLiteral("2024"), QStringLiteral("--format"), QStringLiteral("csv"),
                 QStringLiteral("--output"), m_outside->filePath(QStringLiteral("none/articoli.csv"))});
    // An output in a folder that does not exist gives status 4 and one line on standard error.
    QCOMPARE(r.status, 4);
    QCOMPARE(r.errLines().size(), 1);
    r = cli({QStringLiteral("export"), QStringLiteral("2024"), QStringLiteral("--format"), QStringLiteral("csv"),
             QStringLiteral("--output"), target});
    QCOMPARE(r.status, 0);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    // The header, CR LF line ends, and exactly two lines (header and one card): nothing of the
    // earlier content is left.
    QVERIFY(content.startsWith("Numero,Titolo,DataPub,"));
    QVERIFY(content.endsWith("\r\n"));
    QCOMPARE(content.count("\r\n"), 2);
    // Only the password file and the export are in the folder: no temporary is left beside the
    // export.
    QCOMPARE(QDir(m_outside->path()).entryList(QDir::Files).size(), 2); // the password file and the export
}

void TestCli::exportOverProgramRefused() {
    // Run from the program folder, as a user there would: the program file stays as it was.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "x;echo preso >/tmp/f;#"}})));
    // An executable named like the program, inside the program folder.
    QVERIFY(writeFile(file("Foliarium"), "#!/bin/sh\necho programma\n"));
    QVERIFY(QFile::setPermissions(file("Foliarium"), QFile::permissions(file("Foliarium")) | QFile::ExeOwner));
    const QStringList before = folderState(m_dir->path());
    const QString passwordFile = m_outside->filePath(QStringLiteral("password"));
    QVERIFY(writeFile(passwordFile, kPassword.toUtf8()));
    QProcess p;
    // The working directory is the program folder, so the relative output "Foliarium" names that
    // file.
    p.setWorkingDirectory(m_dir->path());
    p.start(m_cli, {QStringLiteral("--folder"), m_dir->path(), QStringLiteral("--password-file"), passwordFile,
                    QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"),
                    QStringLiteral("csv"), QStringLiteral("--output"), QStringLiteral("Foliarium")});
    QVERIFY(p.waitForFinished(60000));
    // Refused with status 4 and a single message naming the file.
    QCOMPARE(p.exitCode(), 4);
    QCOMPARE(p.readAllStandardError(),
             QByteArray("foliarium-cli: Foliarium è un file del programma: scegliere un altro file di uscita\n"));
    // The program file and the rest of the folder are unchanged.
    QCOMPARE(folderState(m_dir->path()), before);
}

void TestCli::exportCsvFormulaStaysTextInLibreOffice() {
    // A spreadsheet opening the CSV shows the author's text, not the result of a formula.
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "=2*21"}, {"Nazione", "+1+1"}})));
    const QString csvPath = m_outside->filePath(QStringLiteral("autori.csv"));
    const Run r = cli({QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format"),
                       QStringLiteral("csv"), QStringLiteral("--output"), csvPath});
    QCOMPARE(r.status, 0);
    const QString converted = m_outside->filePath(QStringLiteral("converted"));
    // The office suite opens the CSV and writes it again as CSV into `converted`; an empty string
    // means it worked.
    const QString problem = convertWithOffice({csvPath}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                              QString(), converted, m_outside->filePath(QStringLiteral("profile")));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const Run read = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))"),
         converted + QStringLiteral("/autori.csv")});
    QCOMPARE(read.status, 0);
    const QJsonArray rows = QJsonDocument::fromJson(read.out).array();
    QCOMPARE(rows.size(), 2);
    // The cells come back as the texts with their apostrophes, so the suite did not compute them.
    QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("'=2*21"));
    QCOMPARE(rows[1].toArray()[2].toString(), QStringLiteral("'+1+1"));
}

void TestCli::standardOutputFailureGivesSystemCause() {
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}})));
    const QString passwordFile = m_outside->filePath(QStringLiteral("password"));
    QVERIFY(writeFile(passwordFile, kPassword.toUtf8()));
    QProcess p;
    // Every write to /dev/full fails with ENOSPC.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(m_cli, {QStringLiteral("--folder"), m_dir->path(), QStringLiteral("--password-file"), passwordFile,
                    QStringLiteral("export"), QStringLiteral("autori"), QStringLiteral("--format=json")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 4);
    // The message ends with the system's own text for ENOSPC, in parentheses.
    QCOMPARE(p.readAllStandardError(),
             "foliarium-cli: impossibile scrivere sullo standard output (" + QByteArray(std::strerror(ENOSPC)) + ")\n");
}

void TestCli::exportWorkbookAsTheExportWindowWritesIt_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("cards");
    // Two rows for each of the three archives: one with three cards and one empty.
    for (const char* archive : {"autori", "testate", "2024"}) {
        QTest::addRow("%s: three cards", archive) << QString::fromLatin1(archive) << 3;
        QTest::addRow("%s: empty archive, the grid's empty rows", archive) << QString::fromLatin1(archive) << 0;
    }
}

void TestCli::exportWorkbookAsTheExportWindowWritesIt() {
    QFETCH(QString, archive);
    QFETCH(int, cards);
    const ExportTable& table = archive == QLatin1String("autori")    ? kExpAutori
                               : archive == QLatin1String("testate") ? kExpTestate
                                                                     : kExpBibliografie;
    // The archive's file from the table; the articles' table has none, so the year's ".art" file
    // is used.
    const QString path = file(table.archiveFile ? QString::fromLatin1(table.archiveFile) : archive + ".art");
    // Every field of the card holds text; the first one what the workbook escapes and trims.
    QByteArray bytes;
    for (int i = 0; i < cards; ++i) {
        testcards::RawFieldList values;
        for (const FieldSpec& f : table.layout->fields)
            values.append({QString::fromLatin1(f.name), QByteArray(f.name) + ' ' + QByteArray::number(i)});
        // The first field has blanks at both ends, an ampersand and angle brackets: text the
        // workbook must escape and trim.
        values.first().second = latin(u"  A & B <Sole> ") + QByteArray::number(i);
        bytes += rawCard(*table.layout, values);
    }
    QVERIFY(writeFile(path, bytes));
    const QString expectedPath = m_outside->filePath(QStringLiteral("expected.xls"));
    // exportArchive is the export window's writer, so its file is the byte content the tool must
    // produce.
    QVERIFY(exportArchive(path, table, expectedPath));
    QFile expected(expectedPath);
    QVERIFY(expected.open(QIODevice::ReadOnly));

    const Run r = cli({QStringLiteral("export"), archive, QStringLiteral("--format"), QStringLiteral("xls")});
    QCOMPARE(r.status, 0);
    // The tool's workbook is identical to the window's, byte for byte.
    QCOMPARE(r.out, expected.readAll());
    // A header row plus one row per card, or kEmptyGridRows empty rows for an empty archive.
    QCOMPARE(r.out.count("<tr>"), 1 + (cards ? cards : kEmptyGridRows));
}

void TestCli::exportCitationsOverYears() {
    // The articles of a range of years as CSL-JSON in one array, keys by year and card; the sources'
    // archive tells the magazine; RIS to a file; BibTeX of one year; the help names the formats.
    writeFile(file("2023.art"), rawCard(kArticolo, {{"Titolo", latin(u"Città aperta")},
                                                    {"Autore", "Rossi, Mario"},
                                                    {"Testata", "Panorama"},
                                                    {"DataPub", "05/03/2023"}}));
    // 2024's first card names its source; the second has no source and a date with only month and
    // year.
    writeFile(file("2024.art"), rawCard(kArticolo, {{"Titolo", "Primo"}, {"Testata", "La Stampa"}}) +
                                    rawCard(kArticolo, {{"Titolo", "Secondo"}, {"DataPub", "03/2024"}}));
    // 2025 lies outside the range 2022-2024 and must not be exported.
    writeFile(file("2025.art"), rawCard(kArticolo, {{"Titolo", "Fuori"}}));
    // The sources' archive records Panorama as a Rivista, which decides the type of the 2023 item.
    writeFile(file("Testate.pro"), rawCard(kTestata, {{"Testata", "Panorama"}, {"Tipologia", "Rivista"}}));

    Run r = cli(
        {QStringLiteral("export"), QStringLiteral("2022-2024"), QStringLiteral("--format"), QStringLiteral("csljson")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    const QJsonArray items = QJsonDocument::fromJson(r.out).array();
    QStringList ids, titles, types;
    for (const QJsonValue& v : items) {
        ids << v.toObject().value("id").toString();
        titles << v.toObject().value("title").toString();
        types << v.toObject().value("type").toString();
    }
    // IDs are foliarium-year-card; 2022 has no file and 2025 is outside the range.
    QCOMPARE(ids, (QStringList{"foliarium-2023-1", "foliarium-2024-1", "foliarium-2024-2"}));
    QCOMPARE(titles, (QStringList{QStringLiteral("Città aperta"), "Primo", "Secondo"}));
    // Panorama becomes a magazine article; the others, even the one without a source, newspaper
    // articles.
    QCOMPARE(types, (QStringList{"article-magazine", "article-newspaper", "article-newspaper"}));
    // "Rossi, Mario" is split into family name and given name.
    QCOMPARE(items[0].toObject().value("author").toArray()[0].toObject(),
             (QJsonObject{{"family", "Rossi"}, {"given", "Mario"}}));
    // A date with only month and year goes into a note.
    QCOMPARE(items[2].toObject().value("note").toString(), QStringLiteral("Data di pubblicazione: 03/2024"));

    const QString ris = m_outside->filePath(QStringLiteral("a.ris"));
    r = cli({QStringLiteral("export"), QStringLiteral("anni"), QStringLiteral("--format=RIS"),
             QStringLiteral("--output"), ris});
    QCOMPARE(r.status, 0);
    const QByteArray risText = readFile(ris);
    // "anni" covers 2023, 2024 and 2025: four records, each ended by "ER  - " and CR LF.
    QCOMPARE(risText.count("ER  - \r\n"), 4);
    QVERIFY(risText.startsWith("TY  - MGZN\r\nID  - foliarium-2023-1\r\nTI  - Città aperta\r\n"));
    QVERIFY(risText.contains("ID  - foliarium-2025-1\r\n"));

    r = cli({QStringLiteral("export"), QStringLiteral("2024"), QStringLiteral("--format=bibtex")});
    QCOMPARE(r.status, 0);
    // Two BibTeX entries, one per card of 2024.
    QCOMPARE(r.out.count("@article{"), 2);
    QVERIFY(r.out.startsWith("@article{foliarium-2024-1,\n  title = {Primo},\n"));

    const QString help = QString::fromUtf8(runProgram(m_cli, {QStringLiteral("--help")}).out);
    QVERIFY(help.contains(QLatin1String("--format xls|csv|json|ris|csljson|bibtex")));
    QVERIFY(help.contains(QLatin1String("foliarium-ANNO-NUMERO")));
}

void TestCli::errorsAreOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Status 3 marks a wrong command line; status 4 a problem with folders, archives or files.
    QTest::newRow("unknown command") << QStringList{"list"} << 3 << "comando sconosciuto: list";
    QTest::newRow("unknown option") << QStringList{"--verbose", "check"} << 3 << "opzione sconosciuta: --verbose";
    QTest::newRow("unknown archive") << QStringList{"show", "articoli", "1"} << 3 << "archivio sconosciuto: articoli";
    QTest::newRow("unknown field") << QStringList{"search", "testate", "Titolo=x"} << 3
                                   << "campo sconosciuto per l'archivio testate: Titolo";
    QTest::newRow("field not searched") << QStringList{"search", "2024", "File01=x"} << 3
                                        << "campo sconosciuto per l'archivio 2024: File01";
    QTest::newRow("criterion without =") << QStringList{"search", "autori", "Verga"} << 3 << "criterio non valido";
    QTest::newRow("not a card number") << QStringList{"show", "autori", "x"} << 3 << "numero di scheda non valido: x";
    QTest::newRow("missing archive") << QStringList{"show", "2019", "1"} << 4 << "l'archivio 2019.art non c'è";
    QTest::newRow("card out of range") << QStringList{"show", "autori", "3"} << 4
                                       << "l'archivio Autori.pro ha 2 schede: la scheda 3 non c'è";
    // 2024.art is the directory errorsAreOneLine creates before each row.
    QTest::newRow("folder in an archive's place") << QStringList{"search", "2024"} << 4 << "al posto dell'archivio";
    QTest::newRow("folder that is a file")
        << QStringList{"--folder", "{folder}/Autori.pro", "check"} << 4 << "{folder}/Autori.pro non è una cartella";
    QTest::newRow("export over the program")
        << QStringList{"export", "autori", "--format=csv", "--output", "{folder}/Foliarium"} << 4
        << "{folder}/Foliarium è un file del programma";
    // The FIFO is made by errorsAreOneLine and must be named as a FIFO, not as a missing folder.
    QTest::newRow("export into a FIFO: what it is, not a folder")
        << QStringList{"export", "autori", "--format=csv", "--output", "{folder}/fifo"} << 4
        << "impossibile scrivere il file {folder}/fifo: è una FIFO, non un file normale";
    QTest::newRow("folder that does not exist") << QStringList{"--folder", "/nonexistent/x", "check"} << 4
                                                << "la cartella del programma /nonexistent/x/ non esiste";
    QTest::newRow("export over an archive")
        << QStringList{"export", "autori", "--format=csv", "--output", "{folder}/2024.art"} << 4
        << "{folder}/2024.art è un file del programma";
    QTest::newRow("export over the password store")
        << QStringList{"export", "autori", "--format=json", "--output", "{folder}/unins000.dll"} << 4
        << "{folder}/unins000.dll è un file del programma";
    QTest::newRow("export without format") << QStringList{"export", "autori"} << 3 << "manca --format";
    QTest::newRow("citations of authors")
        << QStringList{"export", "autori", "--format=ris"} << 3 << "--format ris vale per gli articoli";
    QTest::newRow("years as CSV") << QStringList{"export", "anni", "--format=csv"} << 3
                                  << "anni vale solo con --format ris, csljson o bibtex";
    QTest::newRow("citations of no year")
        << QStringList{"export", "2019-2020", "--format=bibtex"} << 4 << "nessun archivio annuale dal 2019 al 2020";
    QTest::newRow("citations over a folder in a year's place")
        << QStringList{"export", "2020-2024", "--format=csljson"} << 4 << "al posto dell'archivio {folder}/2024.art";
    QTest::newRow("option of another command") << QStringList{"check", "--json"} << 3 << "--json vale solo";
    QTest::newRow("history of no card") << QStringList{"history", "autori", "3"} << 4
                                        << "l'archivio Autori.pro ha 2 schede: la scheda 3 non c'è";
    QTest::newRow("no earlier version") << QStringList{"show", "autori", "2", "--previous", "1"} << 4
                                        << "la scheda 2 di Autori.pro non ha versioni precedenti";
    QTest::newRow("previous 0") << QStringList{"show", "autori", "2", "--previous", "0"} << 3
                                << "valore non valido per --previous: 0";
    QTest::newRow("previous of a search")
        << QStringList{"search", "autori", "Autore=x", "--previous=1"} << 3 << "--previous vale solo per show";
    QTest::newRow("compact without keep") << QStringList{"compact-history", "autori"} << 3 << "manca --keep N";
    QTest::newRow("keep below 0") << QStringList{"compact-history", "autori", "--keep", "-1"} << 3
                                  << "valore non valido per --keep: -1";
    QTest::newRow("keep of a history") << QStringList{"history", "autori", "1", "--keep", "1"} << 3
                                       << "--keep vale solo per compact-history e backup";
    // Autori.pro is a file, so no folder can be made under it; the message starts with the reason
    // in parentheses.
    QTest::newRow("backup into a file") << QStringList{"backup", "{folder}/Autori.pro/copie"} << 4
                                        << "copia di sicurezza non riuscita (";
    // Keeping no copy is a command-line error, status 3, not a file error.
    QTest::newRow("backup keeping none") << QStringList{"backup", "/tmp", "--keep", "0"} << 3
                                         << "--keep vuole un numero di copie da 1 in su: 0";
    QTest::newRow("backup without destination")
        << QStringList{"backup"} << 3 << "argomenti mancanti: foliarium-cli backup DEST [--keep N]";
    QTest::newRow("--keep elsewhere") << QStringList{"check", "--keep=2"} << 3
                                      << "--keep vale solo per compact-history e backup";
    QTest::newRow("import without its file")
        << QStringList{"import", "autori"} << 3
        << "argomenti mancanti: foliarium-cli import ARCHIVIO FILE.csv [--dry-run]";
    QTest::newRow("--dry-run elsewhere") << QStringList{"backup", "/tmp", "--dry-run"} << 3
                                         << "--dry-run vale solo per import";
    QTest::newRow("import of a file that is not there") << QStringList{"import", "autori", "{folder}/nessuno.csv"} << 4
                                                        << "impossibile leggere il file {folder}/nessuno.csv (";
    QTest::newRow("import of a folder") << QStringList{"import", "autori", "{folder}/2024.art"} << 4
                                        << "impossibile leggere il file {folder}/2024.art (è una cartella)";
    QTest::newRow("import into a folder in the archive's place")
        << QStringList{"import", "2024", "{folder}/Autori.pro"} << 4 << "al posto dell'archivio {folder}/2024.art";
}

void TestCli::errorsAreOneLine() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // {folder} in arguments and messages becomes this test's program folder.
    args.replaceInStrings(QStringLiteral("{folder}"), m_dir->path());
    message.replace(QStringLiteral("{folder}"), m_dir->path());
    QVERIFY(
        writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Uno"}}) + rawCard(kAutore, {{"Autore", "Due"}})));
    // A directory in 2024.art's place and a FIFO, shared by every row.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("2024.art")));
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo")).constData(), 0600) == 0);
    // Whatever the error, the folder must stay as it was.
    const QStringList before = folderState(m_dir->path());
    const Run r = cli(args);
    QCOMPARE(r.status, status);
    // Errors print nothing on standard output and exactly one line on standard error.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.errLines().size(), 1);
    // Only the start is compared, so the system's reason may follow.
    QVERIFY2(r.errLines().first().startsWith(QStringLiteral("foliarium-cli: ") + message), r.err.constData());
    QCOMPARE(folderState(m_dir->path()), before);
}

QTEST_GUILESS_MAIN(TestCli)

// A backup of a folder with archives, a journal, documents and attachments: status 0, the copy byte for
// byte in DEST/Foliarium-..., what was copied and the verification on standard output; the program
// folder as it was.
void TestCli::backupCopiesAndVerifies() {
    const QByteArray authors = rawCard(kAutore, {{"Autore", "Uno"}}) + rawCard(kAutore, {{"Autore", "Due"}});
    QVERIFY(writeFile(file("Autori.pro"), authors));
    // An article whose Testo holds an undefined byte; the backup's check must report it as it is
    // in the original.
    QVERIFY(writeFile(file("2024.art"), rawCard(kArticolo, {{"Titolo", "T"}, {"Testo", "\x81"}})));
    // A journal beside the archive; the summary names it with 2024.art.
    QVERIFY(writeFile(file("2024.art.storia"), "journal"));
    QVERIFY(writeFile(file("Autori.xls"), "workbook"));
    QVERIFY(QDir(m_dir->path()).mkpath("Documenti_Allegati"));
    QVERIFY(writeFile(file("Documenti_Allegati/a.pdf"), "pdf"));
    const QStringList before = folderState(m_dir->path());
    const QString dest = m_outside->filePath(QStringLiteral("copie"));

    const Run r = cli({QStringLiteral("backup"), dest});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    // Exactly one entry in DEST, named Foliarium, then eight digits, then six.
    const QStringList made = QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(made.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^Foliarium-\\d{8}-\\d{6}$")).match(made[0]).hasMatch());
    const QString copy = dest + QLatin1Char('/') + made[0];
    QStringList expected = before;
    // The copy holds everything of the folder plus the backup's marker file.
    expected.append(QStringLiteral("Foliarium-backup.txt"));
    QStringList copied = folderState(copy);
    // The marker's hash is not known beforehand, so its entry is cut down to the name.
    copied.replaceInStrings(QRegularExpression(QStringLiteral("^Foliarium-backup.txt .*")),
                            QStringLiteral("Foliarium-backup.txt"));
    expected.sort();
    QCOMPARE(copied, expected);
    QCOMPARE(
        r.outLines(),
        (QStringList{QStringLiteral("Copia di sicurezza in ") + copy,
                     QStringLiteral("  2024.art: 1 scheda intera, con 2024.art.storia; da controllare, come "
                                    "l'originale: 1 byte non definito in Windows-1252"),
                     QStringLiteral("  Autori.pro: 2 schede intere"),
                     QStringLiteral("  in tutto 6 file, %1 byte")
                         .arg(2 * kAutoreSize + kArticoloSize + 7 + 8 + 3 + QFileInfo(file("unins000.dll")).size()),
                     QStringLiteral("Verifica riuscita (2 archivi): ogni archivio riletto dalla copia è identico "
                                    "byte per byte a quanto letto, e il controllo come check vi trova solo "
                                    "schede intere.")}));
    // The backup reads the program folder without changing it.
    QCOMPARE(folderState(m_dir->path()), before);
}

// --keep N: after the backup only the last N of the tool's own stay; a folder of the user's named like
// a backup, without the marker file, stays too.
void TestCli::backupKeepsLastOfItsOwn() {
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Uno"}})));
    const QString dest = m_outside->filePath(QStringLiteral("copie"));
    // A user's folder named like a backup but without the marker file.
    QVERIFY(QDir(dest).mkpath(QStringLiteral("Foliarium-20000101-000000")));
    QVERIFY(writeFile(dest + QStringLiteral("/Foliarium-20000101-000000/nota.txt"), "mia"));
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        const Run r = cli({QStringLiteral("backup"), dest, QStringLiteral("--keep"), QStringLiteral("2")});
        QCOMPARE(r.status, 0);
        // The new copy's name is the last part of the path on the first output line.
        made.append(r.outLines().first().section(QLatin1Char('/'), -1));
        if (i == 2)
            QCOMPARE(r.outLines().last(), QStringLiteral("Rimossa la copia precedente ") + made.first());
    }
    // Left: the user's folder and the last two copies; the first copy is gone.
    QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("Foliarium-20000101-000000"), made[1], made[2]}));
}

namespace {

// A field's bytes as a card holds them: at most its width less the zero byte, and never ending in half
// a CR LF pair.
QByteArray fitted(const QByteArray& bytes, const FieldSpec& f) {
    // One byte is left for the zero byte: a width of 51 allows at most 50 bytes.
    QByteArray b = bytes.left(f.width - 1);
    // A trailing CR would be half a CR LF pair once cut, so it is dropped.
    if (b.endsWith('\r'))
        b.chop(1);
    return b;
}

// Cards with awkward texts in every field of a layout: accents and the euro, quotes and commas, line
// breaks (CR LF, in single-line fields too), starts that a spreadsheet would compute (and apostrophes
// before them), bytes Windows-1252 leaves undefined, control codes, blanks at the ends, fields filled
// to their width, and empty fields.
QByteArray awkwardCards(const CardLayout& layout) {
    const QList<QByteArray> starts{"=SOMMA(A1)",
                                   "+39 06 1234",
                                   "-meno",
                                   "@nome",
                                   "\tdopo un tab",
                                   "'=gi\xE0 testo",
                                   "''+due",
                                   "'semplice",
                                   "\r\ndopo un a capo",
                                   "\"virgolette\" all'inizio"};
    QByteArray cards;
    testcards::RawFieldList one, two, full, sparse;
    int i = 0;
    for (const FieldSpec& f : layout.fields) {
        const QString name = QString::fromLatin1(f.name);
        const QByteArray accents = QByteArray(f.name) + " Citt\xE0 \x80 \x93perch\xE9\x94, \"s\xEC\" ";
        one.append({name, fitted(f.memo ? accents + "\r\nriga due\r\n\r\nriga \xABquattro\xBB\r\n" : accents, f)});
        // Each field gets one of the starts in turn: field i takes start i modulo 10.
        two.append({name, fitted(starts[i % starts.size()], f)});
        QByteArray filled;
        // The pattern is repeated until it reaches the width; fitted() then cuts it to the width
        // less one.
        while (filled.size() < f.width)
            filled += f.memo ? QByteArray("\xE8\x81\x8D\x8F\x90\x9D\x01 ,\"\r\n") : QByteArray("\xE8\x81 \x9D,\"\x7F");
        full.append({name, fitted(filled, f)});
        // One field in three gets blanks and a tab at its ends; the others stay empty.
        if (i % 3 == 0)
            sparse.append({name, fitted(QByteArray("  spazi ai lati\t "), f)});
        ++i;
    }
    // Five cards: one, two, a blank card, one filled to the width, and the sparse one.
    return rawCard(layout, one) + rawCard(layout, two) + blankCard(layout) + rawCard(layout, full) +
           rawCard(layout, sparse);
}

} // namespace

// export --format csv of an archive imported into an empty folder gives the same archive, byte for byte,
// for the three archives.
void TestCli::importOfExportIsByteIdentical_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("file");
    QTest::newRow("autori") << "autori"
                            << "Autori.pro";
    QTest::newRow("testate") << "testate"
                             << "Testate.pro";
    QTest::newRow("articoli 2024") << "2024"
                                   << "2024.art";
}

void TestCli::importOfExportIsByteIdentical() {
    QFETCH(QString, archive);
    QFETCH(QString, file);
    const CardLayout& layout = archive == QLatin1String("autori")    ? kAutore
                               : archive == QLatin1String("testate") ? kTestata
                                                                     : kArticolo;
    const QByteArray cards = awkwardCards(layout);
    QVERIFY(writeFile(this->file(file), cards));
    const QString csv = m_outside->filePath(QStringLiteral("archivio.csv"));
    QCOMPARE(cli({QStringLiteral("export"), archive, QStringLiteral("--format=csv"), QStringLiteral("--output"), csv})
                 .status,
             0);
    const QString empty = m_outside->filePath(QStringLiteral("vuota"));
    QVERIFY(QDir().mkpath(empty));
    // The empty folder gets the store so the password is accepted there.
    QVERIFY(QFile::copy(this->file("unins000.dll"), empty + QStringLiteral("/unins000.dll")));
    // This --folder comes after the one cli() puts first; the checks on `empty` below need the
    // tool to import into this folder.
    const Run r = cli({QStringLiteral("--folder"), empty, QStringLiteral("import"), archive, csv});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    // The five awkward cards, numbered 1 to 5.
    QCOMPARE(r.outLines().last(), QStringLiteral("Aggiunte all'archivio %1 5 schede, dalla 1 alla 5").arg(file));
    const QByteArray imported = readFile(empty + QLatin1Char('/') + file);
    QCOMPARE(imported.size(), cards.size());
    // Field by field first, so a failure names its card and field; then the whole file, which also
    // covers the bytes between fields.
    for (qsizetype c = 0; c < cards.size(); c += layout.size)
        for (const FieldSpec& f : layout.fields)
            QVERIFY2(imported.mid(c + f.offset, f.width) == cards.mid(c + f.offset, f.width),
                     qPrintable(QStringLiteral("card %1, %2").arg(c / layout.size + 1).arg(QLatin1String(f.name))));
    QCOMPARE(imported, cards);
    // Only the archive and the store, hidden files included: the import leaves no journal, mark or
    // temporary.
    QCOMPARE(QDir(empty).entryList(QDir::Files | QDir::Hidden), (QStringList{file, QStringLiteral("unins000.dll")}));
}

// --dry-run reports what the import would do and writes nothing, whether the archive is there or not;
// the import then does what the report said, after the cards already there.
void TestCli::importDryRunWritesNothing() {
    const QByteArray before = rawCard(kAutore, {{"Autore", "Verga"}}) + rawCard(kAutore, {{"Autore", "Svevo"}});
    QVERIFY(writeFile(file("Autori.pro"), before));
    const QString csv = m_outside->filePath(QStringLiteral("autori.csv"));
    // Header names in any case and a Numero column; row 3 has a 55-byte author and a character
    // outside Windows-1252.
    QVERIFY(writeFile(csv, "autore,NAZIONE,Numero\r\n verga ,Italia,1\r\n" + QByteArray(55, 'x') +
                               ",\xCE\xA9 Grecia,2\r\n"));
    const QStringList state = folderState(m_dir->path());
    Run r = cli({QStringLiteral("import"), QStringLiteral("autori"), csv, QStringLiteral("--dry-run")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    // The report is the same for the dry run and the real import.
    const QString report = QStringLiteral("%1, letto come UTF-8: 2 righe per Autori.pro (Autore, Nazione)\n"
                                          "  riga 2: stesso nome della scheda 1 di Autori.pro\n"
                                          "  riga 3: Autore più lungo dei suoi 50 caratteri (55): tagliato\n"
                                          "  riga 3: Nazione: «Ω» (U+03A9) non c'è in Windows-1252: scritto \"?\"\n")
                               .arg(csv);
    QCOMPARE(QString::fromUtf8(r.out),
             report + QStringLiteral("Prova: nulla è stato scritto; si possono aggiungere 2 schede all'archivio "
                                     "Autori.pro\n"));
    QCOMPARE(folderState(m_dir->path()), state);
    r = cli({QStringLiteral("import"), QStringLiteral("testate"), csv, QStringLiteral("--dry-run")});
    // These columns belong to the authors, so importing into testate needs attention: status 1.
    QCOMPARE(r.status, 1); // columns of another archive
    QVERIFY(writeFile(m_outside->filePath(QStringLiteral("a.csv")), "Titolo\r\nUno\r\n"));
    // The 2019 archive does not exist; the dry run says one card could be added and creates
    // nothing.
    r = cli({QStringLiteral("import"), QStringLiteral("2019"), m_outside->filePath(QStringLiteral("a.csv")),
             QStringLiteral("--dry-run")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.outLines().last(),
             QStringLiteral("Prova: nulla è stato scritto; si può aggiungere 1 scheda all'archivio 2019.art"));
    QCOMPARE(folderState(m_dir->path()), state);

    r = cli({QStringLiteral("import"), QStringLiteral("autori"), csv});
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out),
             report + QStringLiteral("Aggiunte all'archivio Autori.pro 2 schede, dalla 3 alla 4\n"));
    // Added after the two cards already there: the author keeps its blanks, the long one is cut to
    // 50 bytes, and Ω is written as "?".
    QCOMPARE(readFile(file("Autori.pro")),
             before + rawCard(kAutore, {{"Autore", " verga "}, {"Nazione", "Italia"}}) +
                 rawCard(kAutore, {{"Autore", QByteArray(50, 'x')}, {"Nazione", "? Grecia"}}));
}

// A file with a row that cannot become a card (or no row at all) adds nothing: status 1, the rows to
// correct on standard output, one line on standard error, the folder as it was, with --dry-run too.
void TestCli::importFailingRowWritesNothing_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("line");    // the report's line about it
    QTest::addColumn<QString>("message"); // standard error, after "foliarium-cli: "
    // The standard error line, with the number of rows to correct filled in.
    const QString mend =
        QStringLiteral("nessuna scheda aggiunta all'archivio Autori.pro: nel file CSV %1 da correggere");
    QTest::newRow("a row with too many fields")
        << QByteArray("Autore,Nazione\r\nPirandello,Italia\r\nDeledda,Italia,x\r\nSvevo,Italia\r\n")
        << "  riga 3: 3 campi, ma l'intestazione ha 2 colonne: nessuna scheda per questa riga" << mend.arg("1 riga");
    QTest::newRow("an unknown column")
        << QByteArray("Autore,Titolo,Opera\r\nPirandello,x,y\r\n")
        << "  riga 1: colonne sconosciute: Titolo, Opera (i campi di Autori.pro sono Autore, Nazione, Periodo, "
           "Corrente, Generi, Biografia, Opere, Pensiero, Capolavoro, Giudizio)"
        << mend.arg("1 riga");
    QTest::newRow("a quote inside a field and one never closed")
        << QByteArray("Autore\r\nPirandello\r\nIl \"fu\" Mattia\r\n\"Svevo\r\n")
        << "  riga 4: le virgolette aperte in questa riga non si chiudono fino alla fine del file"
        << mend.arg("2 righe");
    // A header alone gives no report line, only the message on standard error.
    QTest::newRow("a header alone")
        << QByteArray("Autore\r\n") << QString()
        << "nessuna scheda aggiunta all'archivio Autori.pro: il file CSV non ha righe oltre "
           "l'intestazione";
    QTest::newRow("an empty file") << QByteArray()
                                   << "  riga 1: il file è vuoto: manca la riga d'intestazione con i nomi dei campi"
                                   << mend.arg("1 riga");
}

void TestCli::importFailingRowWritesNothing() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QVERIFY(writeFile(file("Autori.pro"), rawCard(kAutore, {{"Autore", "Verga"}})));
    const QString path = m_outside->filePath(QStringLiteral("autori.csv"));
    QVERIFY(writeFile(path, csv));
    const QStringList state = folderState(m_dir->path());
    // Both runs, dry and real, must refuse in the same way and leave the folder unchanged.
    for (const bool dryRun : {true, false}) {
        QStringList args{QStringLiteral("import"), QStringLiteral("autori"), path};
        if (dryRun)
            args << QStringLiteral("--dry-run");
        const Run r = cli(args);
        QCOMPARE(r.status, 1);
        if (!line.isEmpty())
            QVERIFY2(r.outLines().contains(line), r.out.constData());
        // Neither the line of cards added nor the dry run's line may appear.
        QVERIFY2(!r.out.contains("Aggiunt") && !r.out.contains("Prova"), r.out.constData());
        QCOMPARE(r.errLines(), QStringList{QStringLiteral("foliarium-cli: ") + message});
        QCOMPARE(folderState(m_dir->path()), state);
    }
}

#include "tst_cli.moc"
