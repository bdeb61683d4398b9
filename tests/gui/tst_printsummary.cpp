// "Stampa" on the result panel of the search windows: the list printed as a summary into a PDF file
// through the scripted print dialog, and read back with pdftotext as a reader would see it.

#include "support/cards.h"
#include "support/pdftext.h"
#include "support/scriptedprint.h"
#include "support/testfiles.h"
#include "support/testsupport.h"

#include "core/cardlayout.h"
#include "core/formats.h"
#include "search/recordlist.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using testcards::textCard;

// A search window opened as its editor opens it, but not modally.
struct Window {
    // Owns the search window, so it is destroyed when the Window goes out of scope at the end of
    // each test.
    std::unique_ptr<SearchWindow> w;
    // The window is shown, made active and waited on until exposed, so that the mouse clicks sent
    // by click() reach it like a user's would.
    explicit Window(SearchOpening opening, QWidget* owner) : w(createSearchWindow(owner, opening)) {
        w->show();
        QApplication::setActiveWindow(w.get());
        (void)QTest::qWaitForWindowExposed(w.get());
    }
    // Looks a control up by object name and returns null when none matches; the QWidget default
    // lets click() work on any control.
    template <typename T = QWidget> T* find(const char* name) const { return w->findChild<T*>(QLatin1String(name)); }
    // The text lines of the result list "lstRecords" in the order the list shows them, which the
    // tests use as the expected printed lines.
    QStringList lines() const { return find<RecordList>("lstRecords")->listing()->lines(); }
    void click(const char* name) const { QTest::mouseClick(find(name), Qt::LeftButton); }
};

// The exact last line every summary must end with, built from today's date at the time of the
// comparison.
QString dateBar() {
    return QStringLiteral("Stampa eseguita in data ") + formats::shortDate(QDate::currentDate());
}

// Authors written in an order the list does not keep; the list sorts them by name.
QByteArray authors(int count) {
    // The loop runs from count down to 1, so the file holds the cards in reverse; names are padded
    // to three digits (7 gives "Autore 007"), so sorting by name matches numeric order and the
    // list starts with "Autore 001".
    QByteArray bytes;
    for (int i = count; i >= 1; --i)
        bytes += textCard(kAutore, {{"Autore", QStringLiteral("Autore %1").arg(i, 3, 10, QLatin1Char('0'))},
                                    {"Nazione", QStringLiteral("Italia")},
                                    {"Periodo", QStringLiteral("Novecento")}});
    return bytes;
}

} // namespace

// init gives every test function, and every data row, a fresh ProgramFixture; cleanup drops it, so
// files and captured messages never carry over.
class TestPrintSummary : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void summaryOfEachWindow_data();
    void summaryOfEachWindow();
    void longListOverPages();
    void emptyListPrintsOnePage();
    void cancelPrintsNothing();
    void failureIsReported();
};

// Each row gives the window to open, its expected title line, the archive file name and three
// cards whose file order differs from the sorted order.
void TestPrintSummary::summaryOfEachWindow_data() {
    QTest::addColumn<int>("opening");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("archive");
    // One card per row carries this name, too long for the sheet; the trailing "XYZ" marks its
    // end, so a cut line can be told from a whole one.
    const QString longName = QStringLiteral("Corrente dal nome lunghissimo che esce dal foglio XYZ");
    QTest::newRow("autori") << int(SearchOpening::Autori) << "Riepilogo autori in archivio"
                            << "Autori.pro"
                            << textCard(kAutore, {{"Autore", "Zola Émile"}, {"Corrente", "Naturalismo"}}) +
                                   textCard(kAutore, {{"Autore", "Alfieri Vittorio"}, {"Corrente", longName}}) +
                                   textCard(kAutore, {{"Autore", "Manzoni Alessandro"}, {"Nazione", "Italia"}});
    QTest::newRow("testate") << int(SearchOpening::Testate) << "Riepilogo testate editoriali in archivio"
                             << "Testate.pro"
                             << textCard(kTestata, {{"Testata", "Stampa"}, {"Telefono", "011 6568111"}}) +
                                    textCard(kTestata, {{"Testata", "Avvenire"}, {"Telefono", longName}}) +
                                    textCard(kTestata, {{"Testata", "Manifesto"}});
    // The articles row writes "2023.art" and opens from the bibliografie window.
    QTest::newRow("articoli") << int(SearchOpening::Bibliografie) << "Riepilogo articoli in schedario"
                              << "2023.art"
                              << textCard(kArticolo, {{"Titolo", "Viaggio in Sicilia"}, {"Autore", "Verga"}}) +
                                     textCard(kArticolo, {{"Titolo", "Addio ai monti"}, {"Testata", longName}}) +
                                     textCard(kArticolo, {{"Titolo", "Lettera da Roma"}});
}

// The lines print in the list's order (not the file's), one printed line each, a long one cut at
// the edge; the title bar first, the date bar after the last line; the job is "Riepilogo dati".
void TestPrintSummary::summaryOfEachWindow() {
    QFETCH(int, opening);
    QFETCH(QString, title);
    QFETCH(QString, file);
    QFETCH(QByteArray, archive);
    QVERIFY(writeFile(fixture->file(file), archive));
    // The search window's owner follows the opening; for articles, the owner's lblFile label is
    // pointed at the written file.
    QWidget* owner = longLived().autori;
    if (SearchOpening(opening) == SearchOpening::Bibliografie) {
        owner = longLived().bibliografie;
        owner->findChild<QLabel*>(QStringLiteral("lblFile"))->setText(fixture->file(file));
    } else if (SearchOpening(opening) == SearchOpening::Testate) {
        owner = longLived().testate;
    }
    Window w(SearchOpening(opening), owner);
    w.click("btnCerca");
    const QStringList listed = w.lines();
    QCOMPARE(listed.size(), 3);
    // In each row the second card is the only one starting with 'A' (Alfieri, Avvenire, Addio), so
    // seeing it first proves the list sorted the cards.
    QVERIFY(listed[0].startsWith(QLatin1Char('A'))); // the second card of the file comes first

    // The destination is set before the click; afterwards asked tells what each print request
    // carried.
    ScriptedPrint print;
    const QString pdf = fixture->file(QStringLiteral("riepilogo.pdf"));
    print.printInto(pdf);
    w.click("btnStampa");

    // Exactly one request, with the job name "Riepilogo dati" and the search window as its parent.
    QCOMPARE(print.asked.size(), 1);
    QCOMPARE(print.asked[0].docName, QStringLiteral("Riepilogo dati"));
    QCOMPARE(print.asked[0].parent, w.w.get());
    QCOMPARE(pdf::info(pdf, QStringLiteral("Title")), QStringLiteral("Riepilogo dati"));
    // section(' ', 0, 2) keeps only the first three words of the page size, for example "842 x
    // 595".
    QCOMPARE(pdf::info(pdf, QStringLiteral("Page size")).section(QLatin1Char(' '), 0, 2),
             QStringLiteral("842 x 595")); // A4 landscape, in points
    const QStringList pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList printed = pdf::lines(pages[0]);
    // Five lines: the title, the three records and the date bar.
    QCOMPARE(printed.size(), 5);
    QCOMPARE(printed[0], title);
    for (int i = 0; i < 3; ++i) {
        // pdftotext -layout gives back blanks as it measures them; the words keep their order.
        const QString expected = listed[i].simplified();
        // The long record must come out shorter than its full text, as a prefix of it and without
        // the "XYZ" end, which shows it was cut at the edge rather than carried onto a further
        // line.
        if (expected.contains(QStringLiteral("lunghissimo"))) {
            QVERIFY2(printed[i + 1].simplified().size() < expected.size(), qPrintable(printed[i + 1]));
            QVERIFY(expected.startsWith(printed[i + 1].simplified()));
            QVERIFY(!printed[i + 1].contains(QStringLiteral("XYZ")));
        } else {
            QCOMPARE(printed[i + 1].simplified(), expected);
        }
    }
    QCOMPARE(printed[4], dateBar());
    // A successful print leaves the window on its result panel and shows no message.
    QVERIFY(w.find("panContainer")->isVisible()); // still on the result panel
    QCOMPARE(fixture->messages.count(), 0);
}

// More lines than a page: the list goes on at the top of the next pages without a title, the date bar
// once after the last line; printing again gives the same pages.
void TestPrintSummary::longListOverPages() {
    // 130 authors fill three pages, as the page count checked below requires.
    QVERIFY(writeFile(fixture->file(QStringLiteral("Autori.pro")), authors(130)));
    Window w(SearchOpening::Autori, longLived().autori);
    w.click("btnCerca");
    QCOMPARE(w.lines().size(), 130);

    ScriptedPrint print;
    const QString first = fixture->file(QStringLiteral("prima.pdf"));
    const QString second = fixture->file(QStringLiteral("seconda.pdf"));
    // Two destinations are queued and printed by two clicks; the second file must hold the same
    // page texts as the first.
    print.printInto(first);
    print.printInto(second);
    w.click("btnStampa");
    w.click("btnStampa");

    const QStringList pages = pdf::pageTexts(first);
    QCOMPARE(pdf::pageCount(first), 3);
    QCOMPARE(pages, pdf::pageTexts(second));
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = pdf::lines(pages[p]);
        // The title may open only the first page, and the date bar may close only the third.
        QCOMPARE(lines.first() == QStringLiteral("Riepilogo autori in archivio"), p == 0);
        QCOMPARE(lines.last() == dateBar(), p == 2);
        printed += lines;
    }
    QCOMPARE(printed.count(dateBar()), 1);
    QCOMPARE(printed.count(QStringLiteral("Riepilogo autori in archivio")), 1);
    // Once the single title and date bar are removed, the printed lines must equal the listed ones
    // after collapsing blanks.
    printed.removeFirst();
    printed.removeLast();
    QStringList listed;
    for (const QString& line : w.lines())
        listed << line.simplified();
    for (QString& line : printed)
        line = line.simplified();
    QCOMPARE(printed, listed);
    QVERIFY(listed.first().startsWith(QStringLiteral("Autore 001"))); // file order was 130 down to 1
}

void TestPrintSummary::emptyListPrintsOnePage() {
    QVERIFY(writeFile(fixture->file(QStringLiteral("Autori.pro")), authors(5)));
    Window w(SearchOpening::Autori, longLived().autori);
    // A search text that matches none of the five authors leaves the list empty.
    w.find<QLineEdit>("txtAutore")->setText(QStringLiteral("nessuno così"));
    w.click("btnCerca");
    QVERIFY(w.lines().isEmpty());

    ScriptedPrint print;
    const QString pdf = fixture->file(QStringLiteral("vuoto.pdf"));
    print.printInto(pdf);
    w.click("btnStampa");
    // value(0) yields a default entry if no request was made, so a missing dialog fails this
    // comparison instead of indexing out of range.
    QCOMPARE(print.asked.value(0).pageCount, 1);
    const QStringList pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pdf::lines(pages[0]), (QStringList{QStringLiteral("Riepilogo autori in archivio"), dateBar()}));
}

void TestPrintSummary::cancelPrintsNothing() {
    QVERIFY(writeFile(fixture->file(QStringLiteral("Autori.pro")), authors(5)));
    Window w(SearchOpening::Autori, longLived().autori);
    w.click("btnCerca");
    ScriptedPrint print;
    // The next dialog is dismissed, so no PDF may appear in the fixture folder and no message may
    // be shown; the list keeps its five lines.
    print.cancelNext();
    w.click("btnStampa");
    QCOMPARE(print.asked.size(), 1);
    QCOMPARE(QDir(fixture->folder()).entryList({QStringLiteral("*.pdf")}), QStringList());
    QCOMPARE(fixture->messages.count(), 0);
    QVERIFY(w.find("panContainer")->isVisible());
    QCOMPARE(w.lines().size(), 5);
}

void TestPrintSummary::failureIsReported() {
    QVERIFY(writeFile(fixture->file(QStringLiteral("Autori.pro")), authors(5)));
    Window w(SearchOpening::Autori, longLived().autori);
    w.click("btnCerca");
    ScriptedPrint print;
    // The target folders do not exist, so writing the PDF fails; that must raise exactly one plain
    // message, kPrintFailure, while the window stays on its result panel.
    print.printInto(fixture->file(QStringLiteral("nessuna/cartella/riepilogo.pdf")));
    w.click("btnStampa");
    QCOMPARE(fixture->messages.count(), 1);
    QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
    QCOMPARE(fixture->messages.last().text, SearchWindow::kPrintFailure);
    QVERIFY(w.find("panContainer")->isVisible());
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrintSummary)
#include "tst_printsummary.moc"
