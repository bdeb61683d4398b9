// Citations from the windows: "Copia citazione" puts the articles editor's card or the articles search
// window's selected line on the clipboard as one Italian citation (button, shortcut, the list's context
// menu); the articles export window saves the year as RIS, CSL-JSON or BibTeX through the save dialog.
#include "editorhelpers.h"

#include "support/cards.h"
#include "support/scriptedfiledialog.h"
#include "support/testfiles.h"
#include "support/testsupport.h"

#include "archive/bibliografie.h"
#include "core/cardlayout.h"
#include "documents/exportwindow.h"
#include "search/recordlist.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "shell/navigation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace editortest;
using testcards::textCard;

namespace {

// The citation of the second card of yearArchive: author, title in guillemets, newspaper, and the
// full date 05/03/2023 written out as "5 marzo 2023".
const QString kCitation = QStringLiteral("Niccolò Rossi, «Perché la città cambia», Il Giornale, 5 marzo 2023");

// Two article cards for 2023; the first has a partial date, 03/2023, which citations copy as
// typed.
QByteArray yearArchive() {
    return textCard(kArticolo, {{"Titolo", QStringLiteral("Primo articolo")},
                                {"Autore", QStringLiteral("Anna Bianchi")},
                                {"Testata", QStringLiteral("La Stampa")},
                                {"DataPub", QStringLiteral("03/2023")}}) +
           textCard(kArticolo, {{"Titolo", QStringLiteral("Perché la città cambia")},
                                {"Autore", QStringLiteral("Niccolò Rossi")},
                                {"Testata", QStringLiteral("Il Giornale")},
                                {"DataPub", QStringLiteral("05/03/2023")}});
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// The articles editor and, over it, its search window, shown and active (null when it did not show).
std::unique_ptr<SearchWindow> openArticlesSearch() {
    open(Editor::Bibliografie);
    // The search window is created over the articles editor opened just before, with the articles
    // opening.
    std::unique_ptr<SearchWindow> window(createSearchWindow(longLived().bibliografie, SearchOpening::Bibliografie));
    window->show();
    QApplication::setActiveWindow(window.get());
    // A window that never became active is dropped, so the caller's QVERIFY(window) fails.
    if (!QTest::qWaitForWindowActive(window.get()))
        window.reset();
    return window;
}

} // namespace

class TestCitazioni : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() {
        fixture = std::make_unique<ProgramFixture>();
        // A known clipboard text, so tests can tell whether a command changed the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    }
    void cleanup() { fixture.reset(); }

    void editorCopiesTheShownCard();
    void editorCopiesWhatIsTyped();
    void searchListCopiesTheSelectedLine();
    void searchListWithoutSelectionLeavesTheClipboard();
    void everyYearListCitesEachLinesOwnYear();
    void exportWindowSavesCitations_data();
    void exportWindowSavesCitations();
    void exportWindowCitationsCancelAndFailure();
};

void TestCitazioni::editorCopiesTheShownCard() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    const EditorUnderTest ed = open(Editor::Bibliografie);
    // Moves to the last card, the one kCitation describes.
    QTest::mouseClick(control(ed.window, QStringLiteral("cmdUltimo")), Qt::LeftButton);
    QCOMPARE(ed.window->positionText(), QStringLiteral("2"));

    QWidget* button = control(ed.window, QStringLiteral("cmdCopiaCitazione"));
    QVERIFY(button);
    // The button must carry a non-empty accessible name.
    QVERIFY(!button->accessibleName().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clipboardText(), kCitation);

    // the keyboard: the shortcut from a field of the card, on the first card (a partial date as typed)
    QTest::mouseClick(control(ed.window, QStringLiteral("cmdPrimo")), Qt::LeftButton);
    QLineEdit* title = ed.window->findChild<QLineEdit*>(QStringLiteral("txtTitolo"));
    title->setFocus();
    // Ctrl+Shift+C works with focus in a field of the card.
    QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboardText(), QStringLiteral("Anna Bianchi, «Primo articolo», La Stampa, 03/2023"));
}

void TestCitazioni::editorCopiesWhatIsTyped() {
    const EditorUnderTest ed = open(Editor::Bibliografie);
    QLineEdit* title = ed.window->findChild<QLineEdit*>(QStringLiteral("txtTitolo"));
    // Nothing is saved: the citation is built from what is typed on the card.
    typeText(title, QStringLiteral("Àncora una volta"));
    typeText(ed.window->findChild<QLineEdit*>(QStringLiteral("txtDataPub")), QStringLiteral("31/12/2022"));
    QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Empty author and newspaper are left out, and 31/12/2022 is written as "31 dicembre 2022".
    QCOMPARE(clipboardText(), QStringLiteral("«Àncora una volta», 31 dicembre 2022"));
}

void TestCitazioni::searchListCopiesTheSelectedLine() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    std::unique_ptr<SearchWindow> window = openArticlesSearch();
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
    RecordList* list = window->findChild<RecordList*>(QStringLiteral("lstRecords"));
    // Retries until the search has listed both cards.
    QTRY_COMPARE(list->listing()->lines().size(), 2);
    // The row is found by its text rather than assumed, so the test does not depend on how the
    // list is sorted.
    const int row = list->listing()->lines().indexOf(QRegularExpression(QStringLiteral("^Perch.*")));
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QCOMPARE(list->selectedRow(), row);

    // the keyboard on the list
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboardText(), kCitation);

    // the context menu offers the same command
    QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    // The context menu is built from the list's own actions, so the citation action must be one of
    // them.
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = list->findChild<QAction*>(QStringLiteral("actCopiaCitazione"));
    QVERIFY(action && list->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Copia citazione"));
    action->trigger();
    QCOMPARE(clipboardText(), kCitation);

    // several lines: one citation each, in the list's order, whichever was picked first
    const int other = 1 - row;
    // A Shift click extends the selection to both lines.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      list->visualRect(list->model()->index(other, 0)).center());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString first = QStringLiteral("Anna Bianchi, «Primo articolo», La Stampa, 03/2023");
    // Citations follow the list's order, one per line joined by newlines, whichever line was
    // clicked first.
    QCOMPARE(clipboardText(), row == 0 ? kCitation + QLatin1Char('\n') + first : first + QLatin1Char('\n') + kCitation);
}

// A search over every year lists cards of other years than the editor's: each citation comes from the
// card of the line's own year, not from the card of the same number in the open year.
void TestCitazioni::everyYearListCitesEachLinesOwnYear() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    QVERIFY(writeFile(fixture->file("2021.art"), textCard(kArticolo, {{"Titolo", QStringLiteral("Zeta del 2021")},
                                                                      {"Autore", QStringLiteral("Carla Verdi")},
                                                                      {"Testata", QStringLiteral("Avvenire")},
                                                                      {"DataPub", QStringLiteral("01/02/2021")}})));
    std::unique_ptr<SearchWindow> window = openArticlesSearch();
    QVERIFY(window);
    // The every-year search also lists the 2021 card.
    window->findChild<QCheckBox*>(QStringLiteral("chkTuttiGliAnni"))->setChecked(true);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
    RecordList* list = window->findChild<RecordList*>(QStringLiteral("lstRecords"));
    QTRY_COMPARE(list->listing()->lines().size(), 3);
    // Lines of an every-year search start with the card's year.
    const int row = list->listing()->lines().indexOf(QRegularExpression(QStringLiteral("^2021 .*Zeta.*")));
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The citation comes from the 2021 card; 01/02/2021 becomes "1 febbraio 2021", with no leading
    // zero.
    QCOMPARE(clipboardText(), QStringLiteral("Carla Verdi, «Zeta del 2021», Avvenire, 1 febbraio 2021"));
}

void TestCitazioni::searchListWithoutSelectionLeavesTheClipboard() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    std::unique_ptr<SearchWindow> window = openArticlesSearch();
    QVERIFY(window);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
    RecordList* list = window->findChild<RecordList*>(QStringLiteral("lstRecords"));
    QTRY_COMPARE(list->listing()->lines().size(), 2);
    // With no line selected, the command leaves the clipboard at "prima" and shows no message.
    list->clearSelection();
    list->findChild<QAction*>(QStringLiteral("actCopiaCitazione"))->trigger();
    QCOMPARE(clipboardText(), QStringLiteral("prima"));
    QCOMPARE(fixture->messages.count(), 0);
}

namespace {
// The articles export window of the year 2023, shown as its editor shows it but not modally.
std::unique_ptr<ExportWindow> openArticlesExport() {
    open(Editor::Bibliografie);
    // The export window is built for the articles editor opened just before.
    std::unique_ptr<ExportWindow> window(createExportWindow(static_cast<RecordEditor*>(longLived().bibliografie)));
    window->show();
    QApplication::setActiveWindow(window.get());
    // A window that did not become active is still returned; the test only warns.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("export window not active");
    return window;
}

// Chooses the format in the list and runs the command, both from the keyboard.
void exportCitations(ExportWindow* window, int format) {
    auto* formats = window->findChild<QComboBox*>(QStringLiteral("cboCitazioni"));
    formats->setFocus();
    // Home selects the first format, then each Down moves one entry: 0 is RIS, 1 CSL-JSON, 2
    // BibTeX.
    QTest::keyClick(formats, Qt::Key_Home);
    for (int i = 0; i < format; ++i)
        QTest::keyClick(formats, Qt::Key_Down);
    // Tab must bring focus to the export command, which Space then presses.
    QTest::keyClick(formats, Qt::Key_Tab);
    QWidget* command = window->findChild<QWidget*>(QStringLiteral("cmdCitazioni"));
    QCOMPARE(QApplication::focusWidget(), command);
    QTest::keyClick(command, Qt::Key_Space);
}
} // namespace

void TestCitazioni::exportWindowSavesCitations_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("proposed");
    // The bytes the written file must start with; each format gives the first card the id ending
    // in 2023-1.
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("RIS") << 0 << "RIS (*.ris)"
                         << "articoli-2023.ris" << QByteArray("TY  - NEWS\r\nID  - foliarium-2023-1\r\n");
    QTest::newRow("CSL-JSON") << 1 << "CSL-JSON (*.json)"
                              << "articoli-2023.json" << QByteArray("[\n  {\n    \"id\": \"foliarium-2023-1\"");
    QTest::newRow("BibTeX") << 2 << "BibTeX (*.bib)"
                            << "articoli-2023.bib" << QByteArray("@article{foliarium-2023-1,\n");
}

void TestCitazioni::exportWindowSavesCitations() {
    QFETCH(int, format);
    QFETCH(QString, filter);
    QFETCH(QByteArray, start);
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    QTemporaryDir elsewhere;
    // An existing file without an extension, so the test sees it replaced and the chosen name used
    // as given.
    const QString target = elsewhere.filePath(QStringLiteral("tesi"));
    QVERIFY(writeFile(target, "earlier"));
    ScriptedFileDialog dialog;
    dialog.answerNext(target);
    const std::unique_ptr<ExportWindow> window = openArticlesExport();
    exportCitations(window.get(), format);
    // Exactly one save dialog, with the format's filter and a proposed name built from the kind
    // and the year.
    QCOMPARE(dialog.asked().size(), 1);
    QVERIFY(dialog.asked().first().save);
    QCOMPARE(dialog.asked().first().filter, filter);
    QTEST(dialog.asked().first().fileName, "proposed");
    const QByteArray written = readFile(target);
    // On failure the written bytes are printed.
    QVERIFY2(written.startsWith(start), written.constData());
    QVERIFY(written.contains("Perché la città cambia"));
    // The done message is the fixed text, the chosen path and a full stop.
    QCOMPARE(fixture->messages.last().text, TfrmExpBibliografie::kCitationsDone + target + QLatin1Char('.'));
    // The CSL-JSON array holds one entry per card of the year: two.
    if (format == 1)
        QCOMPARE(QJsonDocument::fromJson(written).array().size(), 2);
}

void TestCitazioni::exportWindowCitationsCancelAndFailure() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    ScriptedFileDialog dialog;
    // Answers are queued in order: the first dialog is cancelled, the second gets a folder.
    dialog.cancelNext();
    QTemporaryDir elsewhere;
    dialog.answerNext(elsewhere.path()); // a folder: nothing can be written there
    const std::unique_ptr<ExportWindow> window = openArticlesExport();
    const int before = fixture->messages.count();
    exportCitations(window.get(), 0);
    QCOMPARE(dialog.asked().size(), 1);
    // A cancelled dialog shows no message.
    QCOMPARE(fixture->messages.count(), before);
    exportCitations(window.get(), 0);
    QCOMPARE(dialog.asked().size(), 2);
    // A folder as target gives the failure message, and the folder is left in place.
    QCOMPARE(fixture->messages.last().text, TfrmExpBibliografie::kCitationsFailed);
    QVERIFY(QFileInfo(elsewhere.path()).isDir());
}

QTEST_MAIN(TestCitazioni)
#include "tst_citazioni.moc"
