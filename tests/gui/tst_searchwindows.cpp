// The search windows at work: the criteria, the scan of an archive and its listing, the find in the
// list, the recall of a card into its editor and the import of a name into an article, the waiting
// line, the keyboard, and the failures of an archive that cannot be read.

#include "support/cards.h"
#include "support/testfiles.h"
#include "support/testsupport.h"

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/testate.h"
#include "core/cardlayout.h"
#include "search/recordlist.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "search/trovaautori.h"
#include "shell/navigation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using testcards::textCard;

// Four author cards written in this order, which is not listing order. The mixed case, the
// accented capitals, the two-line Biografia and "Rossi" at both ends of a name are the material
// the search_data rows are built on. For example, "rossi " with its trailing blank can only hit
// "Rossi Mario", where a blank follows the word.
QByteArray authorsArchive() {
    return textCard(kAutore, {{"Autore", "Rossi Mario"}, {"Nazione", "Italia"}, {"Periodo", "Novecento"}}) +
           textCard(kAutore, {{"Autore", "Paolo Rossi"}, {"Nazione", "Italia"}, {"Generi", "Saggi"}}) +
           textCard(kAutore, {{"Autore", "Émile Zola"},
                              {"Nazione", "Francia"},
                              {"Corrente", "Naturalismo"},
                              {"Biografia", "Nato a Parigi.\nScrisse molto."}}) +
           textCard(kAutore, {{"Autore", "bianchi anna"}, {"Nazione", "italia"}, {"Pensiero", "È vero"}});
}

// A search window opened the way its editor opens it, but not modally, so the test goes on.
struct OpenWindow {
    // Owns the window, so it is destroyed when the OpenWindow goes out of scope. A test that must
    // see the window after closing it has to keep a QPointer, not this.
    std::unique_ptr<SearchWindow> window;

    // The owner follows the opening: Autori and Testate get their own editors. Bibliografie and
    // both import openings get the articles editor, which is why the import rows of windowDesign
    // expect mode "bibliografie". Showing and activating the window lets the focus checks read
    // QApplication::focusWidget(). A window that never gets exposed only logs a warning, and the
    // later checks then fail on their own.
    explicit OpenWindow(SearchOpening opening) {
        QWidget* owner = opening == SearchOpening::Autori    ? longLived().autori
                         : opening == SearchOpening::Testate ? longLived().testate
                                                             : longLived().bibliografie;
        window.reset(createSearchWindow(owner, opening));
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("search window not exposed");
    }
    // Gives the tests direct access to the SearchWindow members, such as mode() and result().
    SearchWindow* operator->() const { return window.get(); }
    // Looks a child up by object name. It returns null when no child has that name or the child is
    // not a T, so callers that dereference the result rely on the name being right.
    template <typename T = QWidget> T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    RecordList* list() const { return find<RecordList>("lstRecords"); }
    // The listing's text lines in list order, as the search built them. The tests compare these
    // rather than the model's display data.
    QStringList lines() const { return list()->listing()->lines(); }
    QString trovate() const { return find<QLabel>("lblTrovate")->text(); }
    // Both panels are checked, because isVisible() on the results panel alone would also be false
    // while the whole window is hidden.
    bool onResults() const { return find("panContainer")->isVisible() && !find("panAvvio")->isVisible(); }
    // The click runs the whole search before it returns, so callers read the results on the next
    // line. Only a timer queued beforehand, as in everyYearSearchTellsAndStops, gets to act while
    // it runs.
    void cerca() const { QTest::mouseClick(find("btnCerca"), Qt::LeftButton); }
    void trova(const QString& key) const {
        box("txtTrova")->setText(key);
        QTest::mouseClick(find("btnTrova"), Qt::LeftButton);
    }
    // Clicks the centre of the row's rectangle in viewport coordinates, so the row must already be
    // laid out in the list.
    void clickLine(int row) const {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 0)).center());
    }
    // A single click first selects the row, so the double-click that follows acts on a selected
    // line, as a user's double-click would.
    void doubleClickLine(int row) const {
        const QRect r = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Null when the widget is not a RecordEditor. The tests only pass the three long-lived editors.
RecordEditor* editor(QWidget* w) {
    return qobject_cast<RecordEditor*>(w);
}

// The articles editor takes its current year file from the lblFile label. Two blanks go in front
// and one behind, and archivePath() is still expected to give back the bare path, as
// recallThenSaveInPlace checks.
void setYear(const QString& path) {
    longLived().bibliografie->findChild<QLabel*>(QStringLiteral("lblFile"))->setText(QStringLiteral("  ") + path + " ");
}

void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, key, modifiers);
}

// The single plain message expected when the archive path can be neither opened nor created
// (unreadableArchive).
const QString kFailure = QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                                        "Accertarsi di possedere i privilegi di scrittura nella cartella di "
                                        "installazione del programma.");
// The message Trova gives on an empty listing. An unmatched key in a listing that has lines gives
// no message at all (findInList).
const QString kEmptyList = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");

// The ten author boxes in the order that Enter walks through them. search() fills them by index
// from the data rows, so index 1 is the nation and 5 the biography. Each box's frame is named
// "eff" plus the name after its "txt" prefix.
const char* const kAutoriBoxes[] = {"txtAutore",    "txtNazione", "txtPeriodo",  "txtCorrente",   "txtGeneri",
                                    "txtBiografia", "txtOpere",   "txtPensiero", "txtCapolavoro", "txtGiudizio"};

} // namespace

// Needed so QTest::addColumn and QFETCH can carry SearchOpening values in the data tables.
Q_DECLARE_METATYPE(SearchOpening)

class TestSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    // A fresh fixture for every test function and every data row. Files, settings and recorded
    // messages therefore never carry over from one case to the next.
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void windowDesign_data();
    void windowDesign();
    void search_data();
    void search();
    void listingLinesAndFont();
    void extendedSearchRemembered();
    void extendedSearch_data();
    void extendedSearch();
    void specifiedRuleWithTheOptionOff();
    void everyYearSearchAndRecall();
    void everyYearSearchTellsAndStops();
    void excerptOfTheHit();
    void articlesSearchTheEditorsYear();
    void missingArchiveCreatedEmpty();
    void unreadableArchive();
    void waitingLine();
    void keyboardInCriteria();
    void findInList();
    void findInListKeyboard();
    void recallThenSaveInPlace_data();
    void recallThenSaveInPlace();
    void importName_data();
    void importName();
    void equalLinesRecallTheirOwnCard();
    void unknownModeRecallsNothing();
    void recallFailureClosesSilently();
    void editorCommandsOpenTheirWindow_data();
    void editorCommandsOpenTheirWindow();
};

// One row per opening. The two import openings reuse the author and publication window classes and
// captions, but report mode "bibliografie", because they are opened from the articles editor.
void TestSearch::windowDesign_data() {
    QTest::addColumn<SearchOpening>("opening");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("firstBox");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("lastBox");
    QTest::addColumn<QString>("lastCaption");
    QTest::newRow("autori") << SearchOpening::Autori << "TfrmTrovaAutori"
                            << " Trova autori in archivio"
                            << "autori"
                            << "txtAutore"
                            << "Nome autore:"
                            << "txtGiudizio"
                            << "Giudizio personale:";
    QTest::newRow("testate") << SearchOpening::Testate << "TfrmTrovaTestate"
                             << " Trova testate editoriali in archivio"
                             << "testate"
                             << "txtTestata"
                             << "Nome testata:"
                             << "txtTelefono"
                             << "Telefono:";
    QTest::newRow("bibliografie") << SearchOpening::Bibliografie << "TfrmTrovaBibliografie"
                                  << " Trova articoli in schedario"
                                  << "bibliografie"
                                  << "txtTitolo"
                                  << "Titolo articolo:"
                                  << "txtNote"
                                  << "Note:";
    // Opened from the articles editor to import an author name. The window matches the Autori row
    // in everything but its mode.
    QTest::newRow("import autore") << SearchOpening::ImportAutore << "TfrmTrovaAutori"
                                   << " Trova autori in archivio"
                                   << "bibliografie"
                                   << "txtAutore"
                                   << "Nome autore:"
                                   << "txtGiudizio"
                                   << "Giudizio personale:";
    QTest::newRow("import testata") << SearchOpening::ImportTestata << "TfrmTrovaTestate"
                                    << " Trova testate editoriali in archivio"
                                    << "bibliografie"
                                    << "txtTestata"
                                    << "Nome testata:"
                                    << "txtTelefono"
                                    << "Telefono:";
}

// Checks the fixed design of each window: its class name, caption, size, panels, first and last
// boxes, instruction lines and button texts.
void TestSearch::windowDesign() {
    QFETCH(SearchOpening, opening);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, mode);
    QFETCH(QString, firstCaption);
    QFETCH(QString, lastCaption);
    OpenWindow w(opening);

    QCOMPARE(w->objectName(), className);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), QSize(862, 560));
    // Equal minimum and maximum sizes mean the window cannot be resized. The flags check then
    // leaves its buttons as the only way to close it.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
    QCOMPARE(w->mode(), mode);
    QVERIFY(!w.find("lblMemory")->isVisible());

    // Criteria panel shown, result panel hidden, both 833 x 529 at one place.
    QWidget* avvio = w.find("panAvvio");
    QWidget* container = w.find("panContainer");
    QVERIFY(avvio->isVisible());
    QVERIFY(!container->isVisible());
    // Both panels sit at the same place, so going from criteria to results hides one and shows the
    // other where it was.
    QCOMPARE(avvio->geometry(), container->geometry());
    QCOMPARE(avvio->size(), QSize(833, 529));

    QFETCH(QString, firstBox);
    QFETCH(QString, lastBox);
    QLineEdit* first = w.box(qPrintable(firstBox));
    QLineEdit* last = w.box(qPrintable(lastBox));
    QVERIFY(first && last);
    QCOMPARE(first->geometry(), QRect(144, 141, 320, 22));
    QCOMPARE(last->geometry(), QRect(488, 421, 320, 22));
    QVERIFY(first->font().bold());
    QCOMPARE(first->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(first->font().pointSize(), 12);
    QCOMPARE(w.find<QLabel>("lblCampo01")->text(), firstCaption);
    QCOMPARE(w.find<QLabel>("lblCampo10")->text(), lastCaption);
    // QTRY because focus reaches the first box only after the window has been activated and events
    // have run.
    QTRY_COMPARE(QApplication::focusWidget(), first);
    // The focus frame: "eff" plus the box name without its "txt" prefix. It is shown around the
    // focused box only.
    QVERIFY(w.find(qPrintable(QStringLiteral("eff") + firstBox.mid(3)))->isVisible());

    QCOMPARE(w.find<QLabel>("lblRigo04")->text(),
             QStringLiteral("Immettere nei campi prescelti una o più parole consecutive presenti nelle schede da "
                            "trovare e premere il pulsante Cerca."));
    QCOMPARE(w.find<QLabel>("lblRigo05")->text(), QStringLiteral("Lasciare in bianco tutti gli altri campi."));
    QCOMPARE(w.find<QLabel>("lblRigo06")->text(),
             QStringLiteral("Per ogni ricerca è possibile utilizzare uno o più campi contemporaneamente."));
    QCOMPARE(w.find<QLabel>("lblRigo01")->text(),
             QStringLiteral("Immettere una o più parole consecutive presenti nella scheda in elenco da cercare e "
                            "premere il pulsante Trova."));
    QCOMPARE(w.find<QLabel>("lblRigo02")->text(),
             QStringLiteral("Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, fare di "
                            "nuovo clic su Trova."));
    QCOMPARE(w.find<QLabel>("lblRigo03")->text(),
             QStringLiteral("Per richiamare i dati di una scheda, selezionarla con un doppio clic."));
    QCOMPARE(w.find<QLabel>("lblAttendere")->text(), QStringLiteral("Ricerca schede in corso. Attendere..."));
    // The waiting line and the count label exist from the start but stay out of sight until a
    // search is started.
    QVERIFY(!w.find("lblAttendere")->isVisible());
    QVERIFY(!w.find("lblConta")->isVisible());
    QCOMPARE(w.find<QPushButton>("btnCerca")->text(), QStringLiteral("Cerca"));
    // Two distinct buttons with the same caption: btnAnnulla closes from the criteria panel and
    // btnChiudi from the results panel.
    QCOMPARE(w.find<QPushButton>("btnAnnulla")->text(), QStringLiteral("Chiudi"));
    QCOMPARE(w.find<QPushButton>("btnChiudi")->text(), QStringLiteral("Chiudi"));
    QCOMPARE(w.find<QPushButton>("btnStampa")->text(), QStringLiteral("Stampa"));
    QCOMPARE(w.find<QPushButton>("btnTrova")->text(), QStringLiteral("Trova"));
    QCOMPARE(w.box("txtTrova")->size(), QSize(593, 22));
    QCOMPARE(w.list()->size(), QSize(801, 273));
}

// Each row fills the author boxes in kAutoriBoxes order and expects the sorted names found and the
// lblConta text. In every row, lblConta shows the number of boxes holding more than blanks.
void TestSearch::search_data() {
    QTest::addColumn<QStringList>("keys");  // box texts in box order
    QTest::addColumn<QStringList>("names"); // the first column of the lines found, in list order
    QTest::addColumn<QString>("conta");

    // No criterion at all lists the whole archive. The order shown puts "bianchi anna" first and
    // "Émile Zola" after the R names.
    QTest::newRow("no box filled lists every card, sorted by name")
        << QStringList{} << QStringList{"bianchi anna", "Paolo Rossi", "Rossi Mario", "Émile Zola"} << "0";
    // Boxes holding only blanks or a tab are not counted: conta stays "0" and every card is
    // listed.
    QTest::newRow("boxes of blanks are no criteria")
        << QStringList{"   ", " ", "", "\t"} << QStringList{"bianchi anna", "Paolo Rossi", "Rossi Mario", "Émile Zola"}
        << "0";
    // A to z compare without case: "ROSSI" hits both "Rossi Mario" and "Paolo Rossi".
    QTest::newRow("a-z folded both ways") << QStringList{"ROSSI"} << QStringList{"Paolo Rossi", "Rossi Mario"} << "1";
    // The trailing blank is part of the key, so it needs "rossi" followed by a blank. Only "Rossi
    // Mario" has one.
    QTest::newRow("the key keeps its trailing blank") << QStringList{"rossi "} << QStringList{"Rossi Mario"} << "1";
    // The leading blank is kept too: " rossi" is found only inside "Paolo Rossi".
    QTest::newRow("the key keeps its leading blank") << QStringList{" rossi"} << QStringList{"Paolo Rossi"} << "1";
    // The nation key "ITALIA" hits both "Italia" and "italia", so three cards are listed.
    QTest::newRow("capitals find either spelling")
        << QStringList{"", "ITALIA"} << QStringList{"bianchi anna", "Paolo Rossi", "Rossi Mario"} << "1";
    // Two boxes are joined with and: only Rossi Mario has both the name and the period.
    QTest::newRow("both boxes must hit") << QStringList{"rossi", "", "novecento"} << QStringList{"Rossi Mario"} << "2";
    // Box 7 is the Pensiero box. The key "è" does not hit the card's "È vero", so case folding
    // stops at a to z and nothing is listed.
    QTest::newRow("accented capital does not find the small letter")
        << QStringList{"", "", "", "", "", "", "", "è"} << QStringList{} << "1";
    // Written with the same capital as on the card, "È v" finds it.
    QTest::newRow("accented letter found as written")
        << QStringList{"", "", "", "", "", "", "", "È v"} << QStringList{"bianchi anna"} << "1";
    // Box 5 is the biography memo. "SCRISSE" stands after the newline on the Zola card, so the
    // memo is searched as a whole and not just its first line.
    QTest::newRow("memo searched whole, across lines")
        << QStringList{"", "", "", "", "", "SCRISSE"} << QStringList{"Émile Zola"} << "1";
}

// Runs one search_data row against the four-card author archive, with the archive's bytes taken
// before the search to prove it only reads.
void TestSearch::search() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, names);
    QFETCH(QString, conta);
    QVERIFY(writeFile(fixture->file("Autori.pro"), authorsArchive()));
    const QByteArray before = readFile(fixture->file("Autori.pro"));

    OpenWindow w(SearchOpening::Autori);
    // Fewer keys than boxes leave the remaining boxes empty, as the window opened them.
    for (int i = 0; i < keys.size(); ++i)
        w.box(kAutoriBoxes[i])->setText(keys[i]);
    w.cerca();

    QVERIFY(w.onResults());
    QCOMPARE(w.find<QLabel>("lblConta")->text(), conta);
    QStringList listed;
    // The name column is the first 30 characters of a line. Trimming removes the padding, so the
    // list can be compared with the plain names.
    for (const QString& line : w.lines())
        listed << line.left(30).trimmed();
    QCOMPARE(listed, names);
    QCOMPARE(w.trovate(), QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(names.size()));
    // On the results panel the Trova box starts empty and takes the focus, ready for a find in the
    // list.
    QVERIFY(w.box("txtTrova")->text().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), w.box("txtTrova"));
    QCOMPARE(readFile(fixture->file("Autori.pro")), before); // the search only reads
}

// An article line is the title fitted to 50 characters, then "  Data: " with the date in 10, "
// Autore: " with the author in 30, then "  Testata: " with the trimmed publication. For "Breve"
// that is 50 + 8 + 10 + 10 + 30 + 11 = 119 characters, with nothing after the last label.
void TestSearch::listingLinesAndFont() {
    const QString longTitle = QStringLiteral("Un titolo lungo che supera di molto i cinquanta caratteri ammessi");
    QVERIFY(writeFile(fixture->file("2023.art"), textCard(kArticolo, {{"Titolo", longTitle},
                                                                      {"DataPub", "01/02/2023"},
                                                                      {"Autore", "Rossi Mario"},
                                                                      {"Testata", "  Il Giornale  "}}) +
                                                     textCard(kArticolo, {{"Titolo", "Breve"}})));
    setYear(fixture->file("2023.art"));
    OpenWindow w(SearchOpening::Bibliografie);
    w.cerca();

    // "Breve" sorts before "Un titolo…". Its missing date and author become 10 and 30 blanks. The
    // long title is cut at 50, and "  Il Giornale  " loses its outer blanks.
    QCOMPARE(w.lines(), (QStringList{QStringLiteral("Breve").leftJustified(50) + "  Data: " + QString(10, ' ') +
                                         "  Autore: " + QString(30, ' ') + "  Testata: ",
                                     longTitle.left(50) + "  Data: 01/02/2023  Autore: " +
                                         QStringLiteral("Rossi Mario").leftJustified(30) + "  Testata: Il Giornale"}));
    QCOMPARE(w.trovate(), QStringLiteral("Il presente riepilogo contiene 2 schede."));

    // Each line in Courier New 12, black, laid out 1600 wide, with both scroll bars on.
    const QModelIndex first = w.list()->model()->index(0, 0);
    const QFont font = first.data(Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(first.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // Every row is laid out 1600 pixels wide whatever its text. With the scroll bar always on,
    // that width gives it a range once layout has run, hence QTRY.
    QCOMPARE(w.list()->visualRect(first).width(), 1600);
    QCOMPARE(w.list()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QTRY_VERIFY(w.list()->horizontalScrollBar()->maximum() > 0);
}

// The extended-search option is off in a fresh fixture. Once switched on, it changes the
// instruction lines at once, and it is written to Ricerca.ini as soon as it is toggled. Every
// window opened afterwards reads it, for whichever archive.
void TestSearch::extendedSearchRemembered() {
    OpenWindow first(SearchOpening::Autori);
    auto* estesa = first.find<QCheckBox>("chkRicercaEstesa");
    QVERIFY(estesa && estesa->isVisible());
    QVERIFY(!estesa->isChecked()); // a window's first opening keeps the specified rule
    QVERIFY(!estesa->accessibleName().isEmpty());
    const QString specified = first.find<QLabel>("lblRigo04")->text();

    // Reached from the last box with Tab and switched on with Space, as a keyboard user would.
    QLineEdit* last = first.box(kAutoriBoxes[9]);
    last->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), last);
    // Tab from the last box must land on the option, so the check box sits right after the ten
    // boxes in the tab order.
    pressKey(last, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), estesa);
    pressKey(estesa, Qt::Key_Space);
    QVERIFY(estesa->isChecked());
    // The three instruction lines of the extended rule come from SearchWindow::instructions() and
    // must fill lblRigo04 to lblRigo06 in order.
    const QStringList rule = SearchWindow::instructions(SearchRule::Extended);
    QCOMPARE(first.find<QLabel>("lblRigo04")->text(), rule[0]);
    QCOMPARE(first.find<QLabel>("lblRigo05")->text(), rule[1]);
    QCOMPARE(first.find<QLabel>("lblRigo06")->text(), rule[2]);
    QVERIFY(rule[0].contains(QStringLiteral("qualsiasi ordine")));
    QVERIFY(rule[1].contains(QStringLiteral("governo, governi")));
    // Each line is read whole: none runs past the edge of its label.
    for (const char* name : {"lblRigo04", "lblRigo05", "lblRigo06"}) {
        const QLabel* line = first.find<QLabel>(name);
        // The width is measured with the label's own font metrics against its contents rectangle.
        // A line that needs wrapping or clipping fails, and its text is printed.
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
                 qPrintable(line->text()));
    }
    QTest::mouseClick(first.find("btnAnnulla"), Qt::LeftButton);

    // The next window of any archive opens with it on, and so does the next start: the choice is in
    // the side file beside the program, not in any archive.
    OpenWindow second(SearchOpening::Testate);
    // Only the settings file changed, and no author archive was created. So the option lives
    // outside the archives, and opening or closing a window does not create one.
    QVERIFY(second.find<QCheckBox>("chkRicercaEstesa")->isChecked());
    QCOMPARE(second.find<QLabel>("lblRigo04")->text(), rule[0]);
    QVERIFY(readFile(fixture->file("Ricerca.ini")).contains("Estesa=1"));
    QVERIFY(!QFileInfo::exists(fixture->file("Autori.pro")));

    // Switched off again: the specified lines come back, and stay for the next window.
    QTest::mouseClick(second.find("chkRicercaEstesa"), Qt::LeftButton);
    QCOMPARE(second.find<QLabel>("lblRigo04")->text(), specified);
    OpenWindow third(SearchOpening::Bibliografie);
    QVERIFY(!third.find<QCheckBox>("chkRicercaEstesa")->isChecked());
}

// Rows for the extended rule against three articles. Titles come in list order, and conta again
// counts the boxes in use.
void TestSearch::extendedSearch_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("titles"); // in list order
    QTest::addColumn<QString>("conta");

    // Accents are ignored: "caffe" finds "Il caffè sospeso".
    QTest::newRow("caffe finds caffè") << "txtTitolo"
                                       << "caffe" << QStringList{"Il caffè sospeso"} << "1";
    // Both words must be present in any order. "La crisi" has them as "Draghi … governo", so it is
    // listed in both orders.
    QTest::newRow("two words in one order") << "txtTesto"
                                            << "governo draghi" << QStringList{"Il caffè sospeso", "La crisi"} << "1";
    QTest::newRow("two words in the other order")
        << "txtTesto"
        << "draghi governo" << QStringList{"Il caffè sospeso", "La crisi"} << "1";
    // Quotes ask for the words side by side in that order, which only the first article's text
    // has.
    QTest::newRow("a quoted phrase") << "txtTesto"
                                     << "\"governo draghi\"" << QStringList{"Il caffè sospeso"} << "1";
    // A word with a minus excludes the cards holding it, so "La crisi" drops out and "Il caffè
    // sospeso" stays.
    QTest::newRow("an excluded word") << "txtTesto"
                                      << "draghi -crisi" << QStringList{"Il caffè sospeso"} << "1";
    // Word forms are matched: "governi" finds "governo" in both texts that hold it.
    QTest::newRow("governi finds governo") << "txtTesto"
                                           << "governi" << QStringList{"Il caffè sospeso", "La crisi"} << "1";
    // A box holding only excluded words is no criterion: conta is "0" and all three articles are
    // listed.
    QTest::newRow("only an excluded word counts as empty")
        << "txtTesto"
        << "-draghi" << QStringList{"Il caffè sospeso", "L'economia", "La crisi"} << "0";
}

// The key is typed key by key rather than set, so it passes the box's own input handling. The
// compare then shows that quotes and minus signs are kept as typed.
void TestSearch::extendedSearch() {
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QStringList, titles);
    QFETCH(QString, conta);
    QVERIFY(
        writeFile(fixture->file("2024.art"),
                  textCard(kArticolo, {{"Titolo", "Il caffè sospeso"}, {"Testo", "Il governo Draghi giura."}}) +
                      textCard(kArticolo, {{"Titolo", "L'economia"}, {"Testo", "Nessun esecutivo."}}) +
                      textCard(kArticolo, {{"Titolo", "La crisi"}, {"Testo", "Draghi lascia: crisi di governo."}})));
    setYear(fixture->file("2024.art"));
    OpenWindow w(SearchOpening::Bibliografie);
    QTest::mouseClick(w.find("chkRicercaEstesa"), Qt::LeftButton);
    QVERIFY(w.find<QCheckBox>("chkRicercaEstesa")->isChecked());
    w.box(qPrintable(box))->setFocus();
    QTest::keyClicks(w.box(qPrintable(box)), key);
    QCOMPARE(w.box(qPrintable(box))->text(), key);
    w.cerca();
    QVERIFY(w.onResults());
    QStringList listed;
    for (const QString& line : w.lines())
        listed << line.left(50).trimmed();
    QCOMPARE(listed, titles);
    QCOMPARE(w.find<QLabel>("lblConta")->text(), conta);
    QCOMPARE(w.trovate(), QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(titles.size()));
}

// Under the specified rule the same keys find nothing. "caffe" lacks the accent, the two words are
// not consecutive in that order, and "governi" does not appear. Each key gets a new window so that
// earlier criteria are not left in the boxes.
void TestSearch::specifiedRuleWithTheOptionOff() {
    // The same archive and keys with the option off: the box text is found as typed.
    QVERIFY(writeFile(fixture->file("2024.art"),
                      textCard(kArticolo, {{"Titolo", "Il caffè sospeso"}, {"Testo", "Il governo Draghi giura."}})));
    setYear(fixture->file("2024.art"));
    for (const char* key : {"caffe", "draghi governo", "governi"}) {
        OpenWindow w(SearchOpening::Bibliografie);
        QVERIFY(!w.find<QCheckBox>("chkRicercaEstesa")->isChecked());
        // Keys with a blank and "governi" go to the Testo box, and "caffe" to the Titolo box.
        w.box(QByteArray(key).contains(' ') || QByteArray(key) == "governi" ? "txtTesto" : "txtTitolo")
            ->setText(QLatin1String(key));
        w.cerca();
        QVERIFY2(w.lines().isEmpty(), key);
    }
}

// 2022.art ends with the first 300 bytes of a card, and a folder named 2021.art sits beside the
// year files. Both are reported in lblAvvisi instead of stopping the search.
void TestSearch::everyYearSearchAndRecall() {
    // Three year files, one of them ending in a piece of a card, and a folder named like a fourth:
    // the lines begin with their year, go by year and then by title, and a double-click recalls the
    // card into the articles editor on its own year.
    QVERIFY(writeFile(fixture->file("2024.art"), textCard(kArticolo, {{"Titolo", "Articolo Beta"}}) +
                                                     textCard(kArticolo, {{"Titolo", "Articolo Alfa"}})));
    QVERIFY(writeFile(fixture->file("2022.art"), textCard(kArticolo, {{"Titolo", "Altro"}}) +
                                                     textCard(kArticolo, {{"Titolo", "Articolo Zeta"}}) +
                                                     textCard(kArticolo, {{"Titolo", "Articolo tronco"}}).left(300)));
    QVERIFY(writeFile(fixture->file("2023.art"), textCard(kArticolo, {{"Titolo", "Articolo Gamma"}})));
    QVERIFY(QDir(fixture->file({})).mkdir(QStringLiteral("2021.art")));
    setYear(fixture->file("2024.art"));
    RecordEditor* ed = editor(longLived().bibliografie);
    longLived().bibliografie->show();
    {
        OpenWindow w(SearchOpening::Bibliografie);
        // The every-year option starts off, with the From box disabled. Checking it enables that
        // box.
        auto* anni = w.find<QCheckBox>("chkTuttiGliAnni");
        QVERIFY(anni && anni->isVisible() && !anni->isChecked());
        QVERIFY(!w.box("txtDalAnno")->isEnabled());
        QTest::mouseClick(anni, Qt::LeftButton, {}, QPoint(8, anni->height() / 2));
        QVERIFY(anni->isChecked());
        QVERIFY(w.box("txtDalAnno")->isEnabled());
        QTest::keyClicks(w.box("txtTitolo"), "articolo");
        w.cerca();
        QStringList listed;
        // 56 characters cover the four-digit year, two blanks and the 50-character title. The
        // lines go by year and then by title, so 2024's Alfa comes before Beta although Beta is
        // first in its file.
        for (const QString& line : w.lines())
            listed << line.left(56).trimmed();
        QCOMPARE(listed, (QStringList{"2022  Articolo Zeta", "2023  Articolo Gamma", "2024  Articolo Alfa",
                                      "2024  Articolo Beta"}));
        QCOMPARE(w.trovate(), QStringLiteral("Il presente riepilogo contiene 4 schede."));
        const QString notices = w.find<QLabel>("lblAvvisi")->text();
        QVERIFY2(notices.contains(QStringLiteral("esclusi dalla ricerca: 2021.art")), qPrintable(notices));
        QVERIFY2(notices.contains(QStringLiteral("ultima scheda intera: 2022.art")), qPrintable(notices));
        // Row 0 is 2022's Articolo Zeta. Recalling it moves the articles editor to that year file
        // and closes the window.
        w.doubleClickLine(0);
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(ed->archivePath(), fixture->file("2022.art"));
    QCOMPARE(longLived().bibliografie->windowTitle(), QStringLiteral(" Foliarium - Schedario Articoli anno 2022"));
    QCOMPARE(ed->fieldValue("txtTitolo"), QStringLiteral("Articolo Zeta"));
    // The position counts every card in the year file from 1, including "Altro", which did not
    // match. So Zeta, the second card, shows "2".
    QCOMPARE(ed->positionText(), QStringLiteral("2"));

    // From one year to another, typed in either order.
    OpenWindow w(SearchOpening::Bibliografie);
    w.find<QCheckBox>("chkTuttiGliAnni")->setChecked(true);
    // Of "2024x" the From box keeps only "2024".
    QTest::keyClicks(w.box("txtDalAnno"), "2024x");
    QTest::keyClicks(w.box("txtAlAnno"), "2023");
    QCOMPARE(w.box("txtDalAnno")->text(), QStringLiteral("2024"));
    w.cerca();
    // From 2024 to 2023 covers both years whichever is typed first: Gamma, Alfa and Beta, three
    // lines. The folder and the cut file fall outside the range, so no notice is given.
    QCOMPARE(w.lines().size(), 3);
    QVERIFY(w.lines().first().startsWith(QStringLiteral("2023  Articolo Gamma")));
    QVERIFY(w.find<QLabel>("lblAvvisi")->text().isEmpty());
}

// The search reads the year files in turn and handles events between them. That is how a timer
// queued beforehand gets to run inside cerca().
void TestSearch::everyYearSearchTellsAndStops() {
    // A search over every year names each year in the waiting line as it reads it, and "Interrompi",
    // in the place of "Cerca", stops it: nothing is listed and the criteria stay as typed.
    for (const char* year : {"2022", "2023", "2024"})
        QVERIFY(writeFile(fixture->file(QLatin1String(year) + ".art"), textCard(kArticolo, {{"Titolo", "Articolo"}})));
    setYear(fixture->file("2024.art"));
    OpenWindow w(SearchOpening::Bibliografie);
    w.find<QCheckBox>("chkTuttiGliAnni")->setChecked(true);
    w.box("txtTitolo")->setText(QStringLiteral("articolo"));
    QVERIFY(!w.find("btnInterrompi")->isVisible());
    QString waiting;
    bool stopShown = false;
    bool cercaHidden = false;
    // Fires once, while the first year is being read. It records the waiting line and button
    // states, then presses Interrompi.
    QTimer::singleShot(0, w.window.get(), [&] {
        waiting = w.find<QLabel>("lblAttendere")->text();
        stopShown = w.find("btnInterrompi")->isVisible();
        cercaHidden = !w.find("btnCerca")->isVisible();
        QTest::mouseClick(w.find("btnInterrompi"), Qt::LeftButton);
    });
    w.cerca();
    // 2022 is read first, and the count "1 di 3" covers the three year files present.
    QCOMPARE(waiting, QStringLiteral("Ricerca nell'archivio del 2022 (1 di 3). Attendere..."));
    QVERIFY(stopShown);
    QVERIFY(cercaHidden);
    // After the stop the window is still on the criteria panel with nothing listed. Cerca is back,
    // and Interrompi and the waiting line are gone.
    QVERIFY(!w.onResults());
    QVERIFY(w.lines().isEmpty());
    QCOMPARE(w.box("txtTitolo")->text(), QStringLiteral("articolo"));
    QVERIFY(w.find("btnCerca")->isVisible());
    QVERIFY(!w.find("btnInterrompi")->isVisible());
    QVERIFY(!w.find("lblAttendere")->isVisible());
    QVERIFY(w.find("btnAnnulla")->isEnabled());

    // Not stopped, the same search lists the three years.
    w.cerca();
    QCOMPARE(w.lines().size(), 3);
}

// The same key is tried in the text box and then in the title box, so the two cases can be told
// apart. A hit the line does not show gets an excerpt, and a hit in the title does not.
void TestSearch::excerptOfTheHit() {
    // With the extended search a key found in the text, which the line does not show, is shown in the
    // line's tooltip and in the status line when the line is selected; a key found in the title is not.
    QVERIFY(writeFile(
        fixture->file("2024.art"),
        textCard(kArticolo, {{"Titolo", "Il caffè sospeso"}, {"Testo", "Al bar.\nIl governo Draghi e l'economia."}}) +
            textCard(kArticolo, {{"Titolo", "Governo in crisi"}, {"Testo", "Nulla"}})));
    setYear(fixture->file("2024.art"));
    for (const char* box : {"txtTesto", "txtTitolo"}) {
        OpenWindow w(SearchOpening::Bibliografie);
        w.find<QCheckBox>("chkRicercaEstesa")->setChecked(true);
        QTest::keyClicks(w.box(box), "governi");
        w.cerca();
        QCOMPARE(w.lines().size(), 1);
        const QString tip = w.list()->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        w.clickLine(0);
        const QString status = w.find<QLabel>("lblStato")->text();
        if (QByteArray(box) == "txtTesto") {
            // The text's newline becomes a blank and the word that matched "governi" is bracketed.
            // Selecting the line copies the same excerpt into lblStato.
            QCOMPARE(tip, QStringLiteral("Al bar. Il [governo] Draghi e l'economia."));
            QCOMPARE(status, tip);
        } else {
            // The title column already shows the hit, so no tooltip and no status text are given.
            QVERIFY(tip.isEmpty());
            QVERIFY(status.isEmpty());
        }
    }
}

// Without the every-year option only the editor's year file is searched. "Articolo del 2022" is
// not listed, and "Altro del 2023" does not match.
void TestSearch::articlesSearchTheEditorsYear() {
    QVERIFY(writeFile(fixture->file("2022.art"), textCard(kArticolo, {{"Titolo", "Articolo del 2022"}})));
    QVERIFY(writeFile(fixture->file("2023.art"), textCard(kArticolo, {{"Titolo", "Articolo del 2023"}}) +
                                                     textCard(kArticolo, {{"Titolo", "Altro del 2023"}})));
    setYear(fixture->file("2023.art"));
    OpenWindow w(SearchOpening::Bibliografie);
    w.box("txtTitolo")->setText(QStringLiteral("articolo"));
    w.cerca();
    QCOMPARE(w.lines().size(), 1);
    QVERIFY(w.lines().first().startsWith(QStringLiteral("Articolo del 2023")));
}

// A missing archive is created as an empty file by Cerca, which then shows an empty results panel
// without any message.
void TestSearch::missingArchiveCreatedEmpty() {
    const QString path = fixture->file("Testate.pro");
    QVERIFY(!QFileInfo::exists(path));
    OpenWindow w(SearchOpening::Testate);
    w.box("txtTestata")->setText(QStringLiteral("corriere"));
    w.cerca();

    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(w.onResults());
    QCOMPARE(w.trovate(), QStringLiteral("Il presente riepilogo contiene 0 schede."));
    QCOMPARE(fixture->messages.count(), 0);

    // Nothing to find in an empty list.
    w.trova(QStringLiteral("x"));
    QCOMPARE(fixture->messages.count(), 1);
    QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
    QCOMPARE(fixture->messages.last().text, kEmptyList);
}

// A folder holding the archive's name makes the archive path unusable. Cerca reports it once and
// leaves everything as it was.
void TestSearch::unreadableArchive() {
    // A folder where the archive should be: it can be neither opened nor created.
    QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("Autori.pro")));
    OpenWindow w(SearchOpening::Autori);
    w.box("txtAutore")->setText(QStringLiteral(" Rossi "));
    w.box("txtGiudizio")->setText(QStringLiteral("ottimo"));
    w.cerca();

    QCOMPARE(fixture->messages.count(), 1);
    QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
    QCOMPARE(fixture->messages.last().text, kFailure);
    // The window stays on the criteria panel with the boxes as typed, blanks included, so the user
    // can try again. The folder is not removed.
    QVERIFY(w.find("panAvvio")->isVisible());
    QVERIFY(!w.find("panContainer")->isVisible());
    QCOMPARE(w.box("txtAutore")->text(), QStringLiteral(" Rossi "));
    QCOMPARE(w.box("txtGiudizio")->text(), QStringLiteral("ottimo"));
    QVERIFY(w->isVisible());
    QVERIFY(QFileInfo(fixture->file("Autori.pro")).isDir());
}

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counts paint events through an event filter. Returning false lets every event, paints
    // included, reach the widget as usual.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// Compares the keyboard and the mouse as ways to start a search, then checks what closing the
// results panel leaves behind.
void TestSearch::waitingLine() {
    QVERIFY(writeFile(fixture->file("Autori.pro"), authorsArchive()));
    {
        // The keyboard starts the search without the notice.
        OpenWindow w(SearchOpening::Autori);
        QWidget* cerca = w.find("btnCerca");
        cerca->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), cerca);
        // Space and Return on the focused Cerca both start the search, but the waiting line is
        // never shown: isHidden() stays true.
        pressKey(cerca, Qt::Key_Space);
        QVERIFY(w.onResults());
        QVERIFY(w.find("lblAttendere")->isHidden());
    }
    {
        OpenWindow w(SearchOpening::Autori);
        QWidget* cerca = w.find("btnCerca");
        cerca->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), cerca);
        pressKey(cerca, Qt::Key_Return);
        QVERIFY(w.onResults());
        QVERIFY(w.find("lblAttendere")->isHidden());
    }
    OpenWindow w(SearchOpening::Autori);
    auto* attendere = w.find<QLabel>("lblAttendere");
    PaintCounter counter(attendere);
    // The press alone shows the line, and paints it there and then, before any release.
    QTest::mousePress(w.find("btnCerca"), Qt::LeftButton);
    QVERIFY(attendere->isVisible());
    QVERIFY(counter.paints > 0);
    QVERIFY(!w.onResults());
    QTest::mouseRelease(w.find("btnCerca"), Qt::LeftButton);
    QVERIFY(w.onResults());
    // Once the results are up the label is still shown, but out of sight inside the hidden
    // criteria panel. isVisible() and isHidden() therefore give different answers.
    QVERIFY(!attendere->isVisible()); // out of sight with the criteria panel
    QVERIFY(!attendere->isHidden());
    w.find<QPushButton>("btnChiudi")->click();
    QVERIFY(!w->isVisible());
    // Closing from the results panel hides the waiting line again and empties the list.
    QVERIFY(attendere->isHidden());
    QCOMPARE(w.list()->model()->rowCount(), 0);
}

// Return and Enter take turns, i odd giving Enter. Each moves the focus to the next box, wrapping
// from the tenth to the first, and only the focused box's frame is visible.
void TestSearch::keyboardInCriteria() {
    OpenWindow w(SearchOpening::Autori);
    QTRY_COMPARE(QApplication::focusWidget(), w.box(kAutoriBoxes[0]));
    for (int i = 0; i < 10; ++i) {
        QLineEdit* box = w.box(kAutoriBoxes[i]);
        QLineEdit* next = w.box(kAutoriBoxes[(i + 1) % 10]);
        QCOMPARE(QApplication::focusWidget(), box);
        // One frame visible: the focused box's.
        for (const char* other : kAutoriBoxes) {
            const QString frame = QStringLiteral("eff") + QString::fromLatin1(other).mid(3);
            QCOMPARE(w.find(qPrintable(frame))->isVisible(), other == kAutoriBoxes[i]);
        }
        QTest::keyClicks(box, "ab");
        pressKey(box, i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Enter never started the search: no archive was even created, the criteria are still there.
    QVERIFY(!w.onResults());
    // Enter only moved the focus and never ran a search, so the author archive was never created.
    QVERIFY(!QFileInfo::exists(fixture->file("Autori.pro")));
    QVERIFY(w->isVisible());
    // Escape does not close the window either; tabbing onto a button leaves no frame.
    pressKey(w.box(kAutoriBoxes[0]), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    w.find("btnAnnulla")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.find("btnAnnulla"));
    QVERIFY(!w.find("effAutore")->isVisible());
    pressKey(w.find("btnAnnulla"), Qt::Key_Return);
    QVERIFY(!w->isVisible());
}

// Trova searches from the top for a new key and after the selected line for the same key, wrapping
// at the end. It never selects or moves on a key no line holds, and it gives no message in a
// listing that has lines.
void TestSearch::findInList() {
    // Five lines in listing order; "an" is in the first and the fourth.
    QByteArray cards;
    for (const char* name : {"Anna", "Bruno", "Carla", "Dante", "Ettore"})
        cards += textCard(kAutore, {{"Autore", QString::fromLatin1(name)}});
    QVERIFY(writeFile(fixture->file("Autori.pro"), cards));
    OpenWindow w(SearchOpening::Autori);
    w.cerca();
    QCOMPARE(w.lines().size(), 5);
    RecordList* list = w.list();
    QCOMPARE(list->selectedRow(), -1);

    // A new key: the first line holding it, counted from the first line.
    w.trova(QStringLiteral("AN"));
    QCOMPARE(list->selectedRow(), 0); // Anna
    // The same key: the next line after the selected one.
    w.trova(QStringLiteral("AN"));
    QCOMPARE(list->selectedRow(), 3); // Dante
    // ... wrapping from the last line to the first.
    w.trova(QStringLiteral("AN"));
    QCOMPARE(list->selectedRow(), 0);
    // After a click on another line the same key goes on from there.
    w.clickLine(1);
    QCOMPARE(list->selectedRow(), 1);
    // "an" after "AN" goes on from the clicked line. Case does not make it a new key, and the
    // search continues from row 1 to Dante.
    w.trova(QStringLiteral("an"));
    QCOMPARE(list->selectedRow(), 3);
    // A new key starts again from the top, whatever is selected.
    w.trova(QStringLiteral("a"));
    QCOMPARE(list->selectedRow(), 0);
    // Only the selected line holds the key: the selection stays.
    w.trova(QStringLiteral("ttor"));
    QCOMPARE(list->selectedRow(), 4);
    // Ettore is the only line holding "ttor". Searching again wraps back onto it, and the
    // selection stays.
    w.trova(QStringLiteral("ttor"));
    QCOMPARE(list->selectedRow(), 4);
    // A key no line holds, and an empty key: no message, no move.
    w.trova(QStringLiteral("zzz"));
    QCOMPARE(list->selectedRow(), 4);
    w.trova(QString());
    QCOMPARE(list->selectedRow(), 4);
    // The key keeps its blanks: no line holds " anna" (Anna begins its line), but "nna " is held.
    w.trova(QStringLiteral(" anna"));
    QCOMPARE(list->selectedRow(), 4);
    w.trova(QStringLiteral("nna "));
    QCOMPARE(list->selectedRow(), 0);
    QCOMPARE(fixture->messages.count(), 0);
}

// Return in the Trova box only moves the focus to the button. Return, Enter or Space on the button
// each do one find, but not with Ctrl, Shift or Alt held.
void TestSearch::findInListKeyboard() {
    QByteArray cards;
    for (const char* name : {"Anna", "Bruno", "Dante"})
        cards += textCard(kAutore, {{"Autore", QString::fromLatin1(name)}});
    QVERIFY(writeFile(fixture->file("Autori.pro"), cards));
    OpenWindow w(SearchOpening::Autori);
    w.cerca();
    QLineEdit* trova = w.box("txtTrova");
    QWidget* button = w.find("btnTrova");
    QTRY_COMPARE(QApplication::focusWidget(), trova);

    // Key, Enter, Enter: the first line holding it; each further Enter (or Space) the next one.
    QTest::keyClicks(trova, "an");
    pressKey(trova, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(w.list()->selectedRow(), -1);
    pressKey(button, Qt::Key_Return);
    QCOMPARE(w.list()->selectedRow(), 0);
    QCOMPARE(QApplication::focusWidget(), button);
    pressKey(button, Qt::Key_Enter);
    // Dante is row 2 of three. Space then wraps back to Anna.
    QCOMPARE(w.list()->selectedRow(), 2);
    pressKey(button, Qt::Key_Space);
    QCOMPARE(w.list()->selectedRow(), 0);
    // Not with Ctrl, Shift or Alt held.
    pressKey(button, Qt::Key_Return, Qt::ControlModifier);
    pressKey(button, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(w.list()->selectedRow(), 0);
    QVERIFY(w->isVisible());
}

// Which box holds the name, which memo and which hidden attachment field each archive has. The
// authors' card has no attachment, so that column is empty.
void TestSearch::recallThenSaveInPlace_data() {
    QTest::addColumn<SearchOpening>("opening");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstBox");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("attachment"); // a hidden label, empty where the card has none

    QTest::newRow("autori") << SearchOpening::Autori << "Autori.pro"
                            << "txtAutore"
                            << "txtBiografia"
                            << "";
    QTest::newRow("testate") << SearchOpening::Testate << "Testate.pro"
                             << "txtTestata"
                             << "txtCollaboratori"
                             << "lblFile02";
    QTest::newRow("bibliografie") << SearchOpening::Bibliografie << "2023.art"
                                  << "txtTitolo"
                                  << "txtTesto"
                                  << "lblDesc03";
}

// Recalls the second of three cards into its editor and saves it. The file must keep its size and
// every byte outside that card.
void TestSearch::recallThenSaveInPlace() {
    QFETCH(SearchOpening, opening);
    QFETCH(QString, file);
    QFETCH(QString, firstBox);
    QFETCH(QString, memo);
    QFETCH(QString, attachment);
    QWidget* window = opening == SearchOpening::Autori    ? longLived().autori
                      : opening == SearchOpening::Testate ? longLived().testate
                                                          : longLived().bibliografie;
    RecordEditor* ed = editor(window);
    const CardLayout& layout = ed->layout();
    const FieldSpec* first = layout.fieldByControl(firstBox);
    const FieldSpec* memoField = layout.fieldByControl(memo);

    // Three cards; the second one, with blanks at the ends of its name, is recalled.
    QByteArray cards;
    // Cards are built from the editor's own layout, so each card takes exactly layout.size bytes
    // in the file.
    for (int n = 1; n <= 3; ++n) {
        QByteArray card = blankCard(layout);
        setFieldText(card, *first, n == 2 ? QStringLiteral("  Scheda due  ") : QStringLiteral("Scheda %1").arg(n));
        setFieldText(card, *memoField, QStringLiteral("Riga uno\nriga %1").arg(n));
        if (!attachment.isEmpty())
            setFieldText(card, *layout.fieldByControl(attachment), QStringLiteral("allegato %1.pdf").arg(n));
        cards += card;
    }
    const QString path = fixture->file(file);
    QVERIFY(writeFile(path, cards));
    if (opening == SearchOpening::Bibliografie)
        setYear(path);
    window->show();
    // Text typed in the editor beforehand must be replaced by the recall, not kept.
    ed->setFieldText(firstBox, QStringLiteral("non salvato"));

    QPointer<SearchWindow> w;
    {
        OpenWindow open(opening);
        w = open.window.get();
        // "DUE" matches only "  Scheda due  ", so the listing has one line.
        open.box(qPrintable(firstBox))->setText(QStringLiteral("DUE"));
        open.cerca();
        QCOMPARE(open.lines().size(), 1);
        open.doubleClickLine(0);
        QVERIFY(!open->isVisible());
        // A recall ends the dialog as accepted, and closing it empties the list.
        QCOMPARE(open->result(), int(QDialog::Accepted));
        QCOMPARE(open.list()->model()->rowCount(), 0); // emptied on closing
    }

    QCOMPARE(ed->positionText(), QStringLiteral("2"));
    // The recalled name keeps its blanks at both ends, and the memo keeps its newline.
    QCOMPARE(ed->fieldValue(firstBox), QStringLiteral("  Scheda due  "));
    QCOMPARE(ed->fieldValue(memo), QStringLiteral("Riga uno\nriga 2"));
    if (!attachment.isEmpty())
        QCOMPARE(ed->fieldValue(attachment), QStringLiteral("allegato 2.pdf"));
    if (opening == SearchOpening::Bibliografie)
        QCOMPARE(ed->archivePath(), path); // lblFile untouched

    // Save writes the card back where it came from.
    ed->setFieldText(firstBox, QStringLiteral("Scheda due corretta"));
    ed->cmdSalvaClick();
    QCOMPARE(fixture->messages.last().text,
             QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio."));
    const QByteArray after = readFile(path);
    // With n = layout.size, card 2 spans bytes n to 2n. Bytes 0 to n and from 2n on must be
    // unchanged, so the save writes back in place.
    QCOMPARE(after.size(), cards.size());
    QCOMPARE(after.left(layout.size), cards.left(layout.size));
    QCOMPARE(after.mid(2 * layout.size), cards.mid(2 * layout.size));
    QCOMPARE(fieldText(after.mid(layout.size, layout.size), *first), QStringLiteral("Scheda due corretta"));
}

void TestSearch::importName_data() {
    QTest::addColumn<SearchOpening>("opening");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("other");
    QTest::newRow("autore") << SearchOpening::ImportAutore << "Autori.pro"
                            << "txtAutore"
                            << "txtTestata";
    QTest::newRow("testata") << SearchOpening::ImportTestata << "Testate.pro"
                             << "txtTestata"
                             << "txtAutore";
}

// An import opening lists the author or publication archive. The double-clicked name goes into one
// field of the article and nothing else changes: not the other fields, not the article's position,
// not the searched archive or its own editor.
void TestSearch::importName() {
    QFETCH(SearchOpening, opening);
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(QString, other);
    const CardLayout& layout = opening == SearchOpening::ImportAutore ? kAutore : kTestata;
    const char* nameField = opening == SearchOpening::ImportAutore ? "Autore" : "Testata";
    QVERIFY(writeFile(fixture->file(file), textCard(layout, {{nameField, "Primo"}}) +
                                               textCard(layout, {{nameField, "Nome con blanchi   "}})));

    RecordEditor* articles = editor(longLived().bibliografie);
    articles->setFieldText(QStringLiteral("txtTitolo"), QStringLiteral("Un articolo"));
    articles->setFieldText(target, QStringLiteral("da sostituire"));
    articles->setFieldText(other, QStringLiteral("resta"));
    const QString position = articles->positionText();
    const QByteArray before = readFile(fixture->file(file));

    {
        OpenWindow w(opening);
        w.cerca();
        QCOMPARE(w.lines().size(), 2);
        // "Nome …" sorts before "Primo". Its line begins with the name padded to the column, so
        // only the name plus two blanks is checked.
        QVERIFY(w.lines().first().startsWith(QStringLiteral("Nome con blanchi  "))); // fitted, sorted first
        w.doubleClickLine(0);
        QVERIFY(!w->isVisible());
    }
    // The field receives the name as stored, with its three trailing blanks, not the line's text.
    QCOMPARE(articles->fieldValue(target), QStringLiteral("Nome con blanchi   "));
    QCOMPARE(articles->fieldValue(other), QStringLiteral("resta"));
    QCOMPARE(articles->fieldValue(QStringLiteral("txtTitolo")), QStringLiteral("Un articolo"));
    QCOMPARE(articles->positionText(), position);
    QCOMPARE(readFile(fixture->file(file)), before);
    // The editor of the searched archive is left alone.
    RecordEditor* own = editor(opening == SearchOpening::ImportAutore ? longLived().autori : longLived().testate);
    QVERIFY(own->positionText().isEmpty());
}

// "Verga" and "Verga  " make identical lines, since the blanks disappear into the padding and
// Generi is not listed. Each of the two rows must still recall its own card, at positions 1 and 3.
void TestSearch::equalLinesRecallTheirOwnCard() {
    // Two authors whose lines are equal (they differ past the listed columns) and one other.
    QVERIFY(
        writeFile(fixture->file("Autori.pro"), textCard(kAutore, {{"Autore", "Verga"}, {"Generi", "Romanzi"}}) +
                                                   textCard(kAutore, {{"Autore", "Altro"}}) +
                                                   textCard(kAutore, {{"Autore", "Verga  "}, {"Generi", "Novelle"}})));
    RecordEditor* ed = editor(longLived().autori);
    QSet<QString> recalled;
    for (int row : {1, 2}) {
        OpenWindow w(SearchOpening::Autori);
        w.cerca();
        QCOMPARE(w.lines().size(), 3);
        // Sorted, Altro is row 0 and the two equal Verga lines are rows 1 and 2.
        QCOMPARE(w.lines()[1], w.lines()[2]);
        w.doubleClickLine(row);
        QVERIFY(!w->isVisible());
        recalled.insert(ed->positionText() + QLatin1Char(' ') + ed->fieldValue(QStringLiteral("txtGeneri")));
    }
    // A set, so either row may bring back either card. It only has to hold both, with their
    // different Generi.
    QCOMPARE(recalled, (QSet<QString>{QStringLiteral("1 Romanzi"), QStringLiteral("3 Novelle")}));
}

// With the mode changed to "testate" on an author window, a double-click closes it without
// recalling anything into the author editor or the articles editor, and without a message.
void TestSearch::unknownModeRecallsNothing() {
    QVERIFY(writeFile(fixture->file("Autori.pro"), authorsArchive()));
    RecordEditor* autori = editor(longLived().autori);
    RecordEditor* articles = editor(longLived().bibliografie);
    OpenWindow w(SearchOpening::Autori);
    w->setMode(QStringLiteral("testate"));
    w.cerca();
    w.doubleClickLine(0);
    QVERIFY(!w->isVisible());
    QVERIFY(autori->positionText().isEmpty());
    QVERIFY(autori->fieldValue(QStringLiteral("txtAutore")).isEmpty());
    QVERIFY(articles->fieldValue(QStringLiteral("txtAutore")).isEmpty());
    QCOMPARE(fixture->messages.count(), 0);
}

// A recall that cannot read the archive, or a double-click with no line selected, closes the
// window without a message. The publication editor keeps the text typed in it and stays with no
// position.
void TestSearch::recallFailureClosesSilently() {
    const QString path = fixture->file("Testate.pro");
    QVERIFY(writeFile(path, textCard(kTestata, {{"Testata", "Corriere"}})));
    RecordEditor* ed = editor(longLived().testate);
    ed->setFieldText(QStringLiteral("txtTestata"), QStringLiteral("sul modulo"));
    {
        OpenWindow w(SearchOpening::Testate);
        w.cerca();
        QCOMPARE(w.lines().size(), 1);
        // The archive goes away under the list; a folder takes its place.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("Testate.pro")));
        w.doubleClickLine(0);
        QVERIFY(!w->isVisible());
    }
    {
        // No line selected (a double-click below the lines): the window closes too.
        QVERIFY(QDir(fixture->folder()).rmdir(QStringLiteral("Testate.pro")));
        QVERIFY(writeFile(path, textCard(kTestata, {{"Testata", "Corriere"}})));
        OpenWindow w(SearchOpening::Testate);
        w.cerca();
        // The point at 250 pixels down lies below the listing's only line, so nothing is selected
        // when the double-click arrives.
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 250));
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(fixture->messages.count(), 0);
    QCOMPARE(ed->fieldValue(QStringLiteral("txtTestata")), QStringLiteral("sul modulo"));
    QVERIFY(ed->positionText().isEmpty());
}

void TestSearch::editorCommandsOpenTheirWindow_data() {
    QTest::addColumn<QString>("editorName");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("mode");
    QTest::newRow("autori cmdTrova") << "autori"
                                     << "cmdTrova"
                                     << "TfrmTrovaAutori"
                                     << "autori";
    QTest::newRow("testate cmdTrova") << "testate"
                                      << "cmdTrova"
                                      << "TfrmTrovaTestate"
                                      << "testate";
    QTest::newRow("bibliografie cmdTrova") << "bibliografie"
                                           << "cmdTrova"
                                           << "TfrmTrovaBibliografie"
                                           << "bibliografie";
    QTest::newRow("bibliografie impAutore") << "bibliografie"
                                            << "impAutore"
                                            << "TfrmTrovaAutori"
                                            << "bibliografie";
    QTest::newRow("bibliografie impTestata") << "bibliografie"
                                             << "impTestata"
                                             << "TfrmTrovaTestate"
                                             << "bibliografie";
}

// Each editor command opens its window modally and blocks in the click. A timer queued before the
// click therefore runs inside the modal loop to inspect and close the window.
void TestSearch::editorCommandsOpenTheirWindow() {
    QFETCH(QString, editorName);
    QFETCH(QString, command);
    QFETCH(QString, className);
    QFETCH(QString, mode);
    QWidget* window = editorName == QLatin1String("autori")    ? longLived().autori
                      : editorName == QLatin1String("testate") ? longLived().testate
                                                               : longLived().bibliografie;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Twice: each opening is a new window, modal, owned by the editor, starting empty, destroyed after.
    for (int opening = 0; opening < 2; ++opening) {
        QPointer<SearchWindow> seen;
        QString seenClass, seenMode, boxText;
        bool modal = false, onCriteria = false;
        int rows = -1;
        QTimer::singleShot(0, this, [&] {
            // When no search window is the active modal widget, the timer leaves everything unset,
            // and the checks after the click fail.
            seen = qobject_cast<SearchWindow*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            seenClass = seen->objectName();
            seenMode = seen->mode();
            // Modal and parented by the editor that issued the command.
            modal = seen->isModal() && seen->parentWidget() == window;
            onCriteria = seen->findChild<QWidget*>(QStringLiteral("panAvvio"))->isVisible();
            rows = seen->findChild<RecordList*>(QStringLiteral("lstRecords"))->model()->rowCount();
            // The first criteria box is taken from the window's own table, so one lambda serves
            // the author, publication and article windows alike.
            boxText = seen->findChild<QLineEdit*>(QString::fromUtf8(seen->table().boxes[0].box))->text();
            // Leave something behind that a reused window would show next time.
            seen->findChild<QLineEdit*>(QString::fromUtf8(seen->table().boxes[0].box))->setText(QStringLiteral("x"));
            // A search is run and the result closed, leaving text and a listing that a reused
            // window would still show.
            seen->btnCercaClick();
            seen->findChild<QPushButton*>(QStringLiteral("btnChiudi"))->click();
        });
        QTest::mouseClick(window->findChild<QWidget*>(command), Qt::LeftButton);
        // The QPointer is null once the click has returned, so the window was deleted after
        // closing.
        QVERIFY(seen.isNull()); // destroyed once closed
        QCOMPARE(seenClass, className);
        QCOMPARE(seenMode, mode);
        QVERIFY(modal);
        QVERIFY(onCriteria);
        QCOMPARE(rows, 0);
        QVERIFY(boxText.isEmpty());
    }
}

// Builds the QApplication and runs every private slot, calling init() before and cleanup() after
// each one and each of its data rows.
QTEST_MAIN(TestSearch)
#include "tst_searchwindows.moc"
