// "Copia citazione": the articles editor's card and the articles search window's selected line put on
// the clipboard as one Italian citation, by button, by shortcut and by the list's context menu.
#include "editorhelpers.h"

#include "support/cards.h"
#include "support/testfiles.h"
#include "support/testsupport.h"

#include "archive/bibliografie.h"
#include "core/cardlayout.h"
#include "search/recordlist.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "shell/navigation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace editortest;
using testcards::textCard;

namespace {

// The citation expected for the second card of yearArchive: author, title in «», paper, then the
// full date 05/03/2023 written as "5 marzo 2023", with no leading zero on the day and the month in
// Italian.
const QString kCitation = QStringLiteral("Niccolò Rossi, «Perché la città cambia», Il Giornale, 5 marzo 2023");

// Two article cards in archive order. cmdUltimo reaches the second, which shows position "2", and
// cmdPrimo reaches the first. The second title begins "Perch", which the search test matches.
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

// Reads the system clipboard. init leaves "prima" there, so a check can tell whether a command
// wrote anything at all.
QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestCopiaCitazione : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() {
        fixture = std::make_unique<ProgramFixture>();
        // "prima" is the clipboard's known content before each test;
        // searchListWithoutSelectionLeavesTheClipboard expects to find it unchanged.
        QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    }
    void cleanup() { fixture.reset(); }

    void editorCopiesTheShownCard();
    void editorCopiesWhatIsTyped();
    void searchListCopiesTheSelectedLine();
    void searchListWithoutSelectionLeavesTheClipboard();
};

void TestCopiaCitazione::editorCopiesTheShownCard() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    const EditorUnderTest ed = open(Editor::Bibliografie);
    QTest::mouseClick(control(ed.window, QStringLiteral("cmdUltimo")), Qt::LeftButton);
    // Position "2" confirms that the second card is on screen before the copy, so kCitation is the
    // right expectation.
    QCOMPARE(ed.window->positionText(), QStringLiteral("2"));

    QWidget* button = control(ed.window, QStringLiteral("cmdCopiaCitazione"));
    QVERIFY(button);
    // The button must carry an accessible name, not only an action.
    QVERIFY(!button->accessibleName().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clipboardText(), kCitation);

    // the keyboard: the shortcut from a field of the card, on the first card (a partial date as typed)
    QTest::mouseClick(control(ed.window, QStringLiteral("cmdPrimo")), Qt::LeftButton);
    // The shortcut is sent from the title field, so Ctrl+Shift+C must work while a card field has
    // focus. The first card's date "03/2023" has no day and is expected back exactly as typed, not
    // spelled out.
    QLineEdit* title = ed.window->findChild<QLineEdit*>(QStringLiteral("txtTitolo"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboardText(), QStringLiteral("Anna Bianchi, «Primo articolo», La Stampa, 03/2023"));
}

// No archive is written, so the editor shows a new card and the citation is built from the fields
// as typed. With only title and date filled, author and paper are left out with their separators,
// and 31/12/2022 becomes "31 dicembre 2022".
void TestCopiaCitazione::editorCopiesWhatIsTyped() {
    const EditorUnderTest ed = open(Editor::Bibliografie);
    QLineEdit* title = ed.window->findChild<QLineEdit*>(QStringLiteral("txtTitolo"));
    typeText(title, QStringLiteral("Àncora una volta"));
    typeText(ed.window->findChild<QLineEdit*>(QStringLiteral("txtDataPub")), QStringLiteral("31/12/2022"));
    QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboardText(), QStringLiteral("«Àncora una volta», 31 dicembre 2022"));
}

void TestCopiaCitazione::searchListCopiesTheSelectedLine() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    open(Editor::Bibliografie);
    // The search window is owned by the test and destroyed when the test ends.
    std::unique_ptr<SearchWindow> window(createSearchWindow(longLived().bibliografie, SearchOpening::Bibliografie));
    window->show();
    QApplication::setActiveWindow(window.get());
    // The window must be active before the clicks and keys that follow can reach it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
    RecordList* list = window->findChild<RecordList*>(QStringLiteral("lstRecords"));
    // The listing fills after "Cerca" is clicked, so QTRY_COMPARE polls until both cards are
    // listed.
    QTRY_COMPARE(list->listing()->lines().size(), 2);
    // The row is looked up rather than assumed, because the test does not fix the listing order.
    // The anchored pattern picks the line that begins with the second card's title.
    const int row = list->listing()->lines().indexOf(
        QRegularExpression(QStringLiteral("^Perch.*")));
    QVERIFY(row >= 0);
    // Clicks the centre of that row's rectangle; selectedRow then confirms the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QCOMPARE(list->selectedRow(), row);

    // the keyboard on the list
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(clipboardText(), kCitation);

    // the context menu offers the same command
    QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    // With ActionsContextMenu the list's own actions() form its menu, which is why the action must
    // be among them.
    QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = list->findChild<QAction*>(QStringLiteral("actCopiaCitazione"));
    QVERIFY(action && list->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Copia citazione"));
    // The action is triggered directly instead of opening the menu by mouse.
    action->trigger();
    QCOMPARE(clipboardText(), kCitation);
}

void TestCopiaCitazione::searchListWithoutSelectionLeavesTheClipboard() {
    QVERIFY(writeFile(fixture->file("2023.art"), yearArchive()));
    open(Editor::Bibliografie);
    std::unique_ptr<SearchWindow> window(createSearchWindow(longLived().bibliografie, SearchOpening::Bibliografie));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
    RecordList* list = window->findChild<RecordList*>(QStringLiteral("lstRecords"));
    QTRY_COMPARE(list->listing()->lines().size(), 2);
    list->clearSelection();
    // With nothing selected, the command must leave "prima" on the clipboard and show no message.
    list->findChild<QAction*>(QStringLiteral("actCopiaCitazione"))->trigger();
    QCOMPARE(clipboardText(), QStringLiteral("prima"));
    QCOMPARE(fixture->messages.count(), 0);
}

QTEST_MAIN(TestCopiaCitazione)
#include "tst_copiacitazione.moc"
