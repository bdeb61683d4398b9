// The program from the keyboard alone: every key goes to the window in front, as the keyboard sends
// it; the session from the password to the end uses no mouse event at all. Command pictures are reached by Tab and run
// by Enter or Space; the editors' shortcuts work from every field and once per press; nothing reaches a window under a
// dialog; focused buttons answer Enter, except the password change window's OK.
#include "editorhelpers.h"

#include "archive/bibliografie.h"
#include "archive/recordeditor.h"
#include "documents/crearrtf.h"
#include "documents/exportwindow.h"
#include "shell/cambiapassword.h"
#include "shell/password.h"
#include "support/modal.h"
#include "support/scriptedprint.h"
#include "support/workstationlock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>

using namespace editortest;

namespace {

const QString kPassword = QStringLiteral("varcodiprovaok");

// A key as the keyboard sends it: to the window that has the focus.
void press(QKeyCombination key) {
    QWindow* window = QGuiApplication::focusWindow();
    QVERIFY2(window, "no window has the keyboard");
    QTest::keyClick(window, key.key(), key.keyboardModifiers());
}

void typeKeys(const QString& text) {
    QWindow* window = QGuiApplication::focusWindow();
    QVERIFY2(window, "no window has the keyboard");
    for (const QChar c : text)
        QTest::keyClick(window, char(c.unicode()));
}

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<nothing>");
}

// The window comes to the front and takes the keyboard, as the desktop gives it to a window that
// opens (the offscreen screen does not always do so by itself).
bool front(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// Presses Tab until the control `name` has the focus; false when a full round never reaches it.
bool tabTo(const QString& name) {
    for (int i = 0; i < 60; ++i) {
        if (focusName() == name)
            return true;
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            return false;
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return false;
}

// The controls Tab visits from the focused one, one round, by control name.
QStringList tabRound(int stops) {
    QStringList visited;
    for (int i = 0; i < stops; ++i) {
        visited << focusName();
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
    }
    return visited;
}

bool signIn(ProgramFixture& f) {
    f.start();
    if (focusName() != QLatin1String("txtPassword"))
        return false;
    typeKeys(kPassword);
    press(Qt::Key_Return);
    return f.visibleWindow() == f.windows().avvio && front(f.windows().avvio);
}

// Three cards, Alfa, Beta and Gamma, in the editor's archive.
void writeThreeCards(const EditorUnderTest& e, ProgramFixture& f) {
    QByteArray bytes;
    for (const char* name : {"Alfa", "Beta", "Gamma"})
        bytes += textCard(*e.layout, {{e.first.mid(3).toLatin1().constData(), QLatin1String(name)}});
    QVERIFY(writeFile(f.file(e.file), bytes));
}

int keyOf(QKeyCombination key) {
    return key.toCombined();
}

QString kindOfWindow(QWidget* w) {
    return w ? w->objectName() : QStringLiteral("<none>");
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    // Ending the program asks the application's event loop to return; until a loop has run, every
    // dialog's loop would return at once. Run it once after each test so the request is spent.
    void cleanup() {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    // Sign in, open the authors, add a card, save it, go to the first card, search, recall, export
    // the workbook and close everything: keys only.
    void keyboardOnlySession() {
        ProgramFixture f;
        ScriptedPrint print;
        QSignalSpy ended(&ProgramEvents::instance(), &ProgramEvents::ended);
        QVERIFY(signIn(f));

        // The main menu starts on the authors archive; Enter opens it.
        QCOMPARE(focusName(), QStringLiteral("imgAutori"));
        press(Qt::Key_Return);
        QWidget* editor = f.windows().autori;
        QCOMPARE(f.visibleWindow(), editor);
        QVERIFY(front(editor));
        QCOMPARE(focusName(), QStringLiteral("txtAutore"));

        typeKeys(QStringLiteral("Rossi Mario"));
        press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(position(editor), QStringLiteral("1"));

        press(Qt::CTRL | Qt::Key_N);
        QCOMPARE(position(editor), QString());
        QCOMPARE(focusName(), QStringLiteral("txtAutore"));
        typeKeys(QStringLiteral("Bianchi Anna"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral("Italiana"));
        press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(position(editor), QStringLiteral("2"));

        press(Qt::CTRL | Qt::Key_Home);
        QCOMPARE(position(editor), QStringLiteral("1"));
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Rossi Mario"));

        // The search window: a key in the first box, Tab to "Cerca", Enter; then the find box, Enter,
        // Enter to find the line, Tab to the list, Enter to recall the card.
        QString searchWindow;
        NextModal next([&](QWidget* modal) {
            searchWindow = kindOfWindow(modal);
            QVERIFY(front(modal));
            QCOMPARE(focusName(), QStringLiteral("txtAutore"));
            typeKeys(QStringLiteral("a"));
            press(Qt::CTRL | Qt::Key_P); // no list on screen yet: nothing to print
            QCOMPARE(print.asked.size(), 0);
            QVERIFY(tabTo(QStringLiteral("btnCerca")));
            press(Qt::Key_Return);
            QCOMPARE(focusName(), QStringLiteral("txtTrova"));
            // Ctrl+P prints the list (the print dialog is cancelled here), the list stays.
            QCOMPARE(control(modal, QStringLiteral("btnStampa"))->toolTip(),
                     QStringLiteral("Stampa il riepilogo delle schede in elenco. (Ctrl+P)"));
            press(Qt::CTRL | Qt::Key_P);
            QCOMPARE(print.asked.size(), 1);
            typeKeys(QStringLiteral("bianchi"));
            press(Qt::Key_Return);
            QCOMPARE(focusName(), QStringLiteral("btnTrova"));
            press(Qt::Key_Return);
            QVERIFY(tabTo(QStringLiteral("lstRecords")));
            press(Qt::Key_Return);
        });
        press(Qt::CTRL | Qt::Key_F);
        QCOMPARE(searchWindow, QStringLiteral("TfrmTrovaAutori"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(front(editor));
        QCOMPARE(position(editor), QStringLiteral("2"));
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Bianchi Anna"));
        QCOMPARE(textOf(editor, QStringLiteral("txtNazione")), QStringLiteral("Italiana"));

        // The workbook: Ctrl+E opens the export window, Ctrl+E there exports (yes to the question, no
        // to opening the file), Esc closes it.
        QFile::remove(f.file(QStringLiteral("Autori.xls")));
        QString exportWindow;
        bool closedByEsc = false;
        NextModal exportNext([&](QWidget* modal) {
            exportWindow = kindOfWindow(modal);
            QVERIFY(front(modal));
            f.messages.answerNext(Answer::Yes);
            f.messages.answerNext(Answer::No);
            press(Qt::CTRL | Qt::Key_E);
            QPointer<QWidget> guard(modal);
            press(Qt::Key_Escape);
            closedByEsc = !guard || !guard->isVisible();
        });
        press(Qt::CTRL | Qt::Key_E);
        QCOMPARE(exportWindow, QStringLiteral("TfrmExpAutori"));
        QVERIFY(closedByEsc);
        QCOMPARE(f.messages.shown().at(f.messages.count() - 2).text, ExportWindow::kQuestion);
        QCOMPARE(f.messages.last().text, ExportWindow::kDone);
        QVERIFY(QFile::exists(f.file(QStringLiteral("Autori.xls"))));
        QVERIFY(f.opened.commands.isEmpty());

        // Tab to the exit picture, Enter: the main menu; the arrows to its exit, Enter: the end.
        QVERIFY(front(editor));
        QVERIFY(tabTo(QStringLiteral("cmdEsci")));
        press(Qt::Key_Return);
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
        QVERIFY(front(f.windows().avvio));
        QCOMPARE(focusName(), QStringLiteral("imgAutori"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("imgTesti"));
        press(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("imgEsci"));
        QCOMPARE(ended.count(), 0);
        press(Qt::Key_Return);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(f.visibleCount(), 0);
    }

    // The arrow keys of the main menu: each move from each picture, the edges keep the focus.
    void mainMenuArrows_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        const int left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("authors right") << "imgAutori" << right << "imgGiornali";
        QTest::newRow("sources right") << "imgGiornali" << right << "imgTesti";
        QTest::newRow("articles right: edge") << "imgTesti" << right << "imgTesti";
        QTest::newRow("articles left") << "imgTesti" << left << "imgGiornali";
        QTest::newRow("authors left: edge") << "imgAutori" << left << "imgAutori";
        QTest::newRow("authors up") << "imgAutori" << up << "imgInfo";
        QTest::newRow("articles up") << "imgTesti" << up << "imgGuida";
        QTest::newRow("sources up: nothing above") << "imgGiornali" << up << "imgGiornali";
        QTest::newRow("authors down") << "imgAutori" << down << "imgCopyright";
        QTest::newRow("sources down") << "imgGiornali" << down << "imgSito";
        QTest::newRow("articles down") << "imgTesti" << down << "imgEsci";
        QTest::newRow("info right") << "imgInfo" << right << "imgGuida";
        QTest::newRow("help down") << "imgGuida" << down << "imgTesti";
        QTest::newRow("info down") << "imgInfo" << down << "imgAutori";
        QTest::newRow("credits right") << "imgCopyright" << right << "imgSito";
        QTest::newRow("exit left") << "imgEsci" << left << "imgSito";
        QTest::newRow("exit up") << "imgEsci" << up << "imgTesti";
        QTest::newRow("exit down: edge") << "imgEsci" << down << "imgEsci";
    }
    void mainMenuArrows() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        ProgramFixture f;
        QWidget* menu = f.windows().avvio;
        handOver(f.windows().password, menu);
        QVERIFY(front(menu));
        control(menu, from)->setFocus(Qt::TabFocusReason);
        press(Qt::Key(key));
        QCOMPARE(focusName(), to);
    }

    // Enter on each picture of the main menu runs it (here: the three archives).
    void mainMenuEnterOpens_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("opened");
        QTest::newRow("authors") << "imgAutori"
                                 << "TfrmAutori";
        QTest::newRow("sources") << "imgGiornali"
                                 << "TfrmTestate";
        QTest::newRow("articles") << "imgTesti"
                                  << "TfrmMenuServizi";
    }
    void mainMenuEnterOpens() {
        QFETCH(QString, picture);
        QFETCH(QString, opened);
        ProgramFixture f;
        QWidget* menu = f.windows().avvio;
        handOver(f.windows().password, menu);
        QVERIFY(front(menu));
        control(menu, picture)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(kindOfWindow(f.visibleWindow()), opened);
    }

    // Tab visits the fields in their order, then the commands left to right, then the buttons beside
    // the fields, and comes back to the first field.
    void editorTabOrder_data() {
        QTest::addColumn<Editor>("which");
        QTest::addColumn<QStringList>("order");
        const QStringList strip = {"cmdNuovo", "cmdSalva",    "cmdTrova",    "cmdCartella", "cmdWord",
                                   "cmdPrimo", "cmdIndietro", "cmdVersioni", "cmdAvanti",   "cmdUltimo",
                                   "cmdExcel", "cmdGuida",    "cmdEsci"};
        QTest::newRow("authors") << Editor::Autori
                                 << (QStringList{"txtAutore", "txtNazione", "txtPeriodo", "txtCorrente", "txtGeneri",
                                                 "txtBiografia", "txtOpere", "txtPensiero", "txtCapolavoro",
                                                 "txtGiudizio"} +
                                     strip + QStringList{"txtAutore"});
        QTest::newRow("sources") << Editor::Testate
                                 << (QStringList{"txtTestata", "txtTipologia", "txtPeriodicita", "txtCasa",
                                                 "txtDirettore", "txtTiratura", "txtCollaboratori", "txtEmail",
                                                 "txtSito", "txtTelefono"} +
                                     strip + QStringList{"btnEmail", "btnSito", "txtTestata"});
        QTest::newRow("articles")
            << Editor::Bibliografie
            << (QStringList{"txtTitolo", "txtDataPub", "txtGenere", "txtAutore", "txtTestata", "txtNumTestata",
                            "txtTesto", "txtSintesi", "txtValutazione", "txtSito", "txtNote"} +
                strip + QStringList{"cmdCopiaCitazione", "impAutore", "impTestata", "btnSito", "txtTitolo"});
    }
    void editorTabOrder() {
        QFETCH(Editor, which);
        QFETCH(QStringList, order);
        ProgramFixture f;
        const EditorUnderTest e = open(which);
        QVERIFY(front(e.window));
        QCOMPARE(focusName(), e.first);
        QCOMPARE(tabRound(int(order.size())), order);
    }

    // Tab in the other windows with command pictures: the fields first, then the commands.
    void windowTabOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("main menu") << "TfrmAvvio"
                                   << QStringList{"imgAutori", "imgGiornali", "imgTesti", "imgCopyright", "imgSito",
                                                  "imgEsci",   "imgInfo",     "imgGuida", "imgAutori"};
        QTest::newRow("year selector") << "TfrmMenuServizi"
                                       << QStringList{"txtAnnoPreventivi", "btnApriPreventivi", "imgGuida", "imgEsci",
                                                      "txtAnnoPreventivi"};
        QTest::newRow("sources export") << "TfrmExpTestate"
                                        << QStringList{"grdRecords", "cmdEsporta", "cmdGuida", "cmdEsci", "grdRecords"};
        QTest::newRow("articles export") << "TfrmExpBibliografie"
                                         << QStringList{"grdRecords", "cboCitazioni", "cmdCitazioni", "cmdEsporta",
                                                        "cmdGuida",   "cmdEsci",      "grdRecords"};
    }
    void windowTabOrder() {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        ProgramFixture f;
        const LongLivedWindows& w = f.windows();
        if (window.startsWith(QLatin1String("TfrmExp"))) {
            const EditorUnderTest e =
                open(window == QLatin1String("TfrmExpTestate") ? Editor::Testate : Editor::Bibliografie);
            QVERIFY(front(e.window));
            QStringList visited;
            NextModal next([&](QWidget* modal) {
                QVERIFY(front(modal));
                visited = tabRound(int(order.size()));
            });
            press(Qt::CTRL | Qt::Key_E);
            QCOMPARE(visited, order);
            return;
        }
        QWidget* shown = window == QLatin1String("TfrmAvvio") ? w.avvio : w.menuServizi;
        handOver(w.password, shown);
        QVERIFY(front(shown));
        QCOMPARE(tabRound(int(order.size())), order);
    }

    // A command picture with the focus is framed: its pixels differ from the same picture without it.
    void focusFrameIsDrawn() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        QWidget* salva = control(e.window, QStringLiteral("cmdSalva"));
        const QImage plain = salva->grab().toImage();
        QVERIFY(tabTo(QStringLiteral("cmdSalva")));
        const QImage framed = salva->grab().toImage();
        QVERIFY(plain != framed);
        // Only the edge changes: the middle of the picture is the same.
        const QRect middle = salva->rect().adjusted(6, 6, -6, -6);
        QCOMPARE(framed.copy(middle), plain.copy(middle));
    }

    // Space and Enter on a focused command picture run it; a click leaves the focus in the field.
    void picturesRunOnEnterAndSpace_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void picturesRunOnEnterAndSpace() {
        QFETCH(int, key);
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        typeKeys(QStringLiteral("Verdi"));
        QVERIFY(tabTo(QStringLiteral("cmdSalva")));
        press(Qt::Key(key));
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(position(e.window), QStringLiteral("1"));

        // The mouse takes no focus from the box being typed in.
        control(e.window, e.first)->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(control(e.window, QStringLiteral("cmdSalva")), Qt::LeftButton);
        QCOMPARE(focusName(), e.first);
    }

    // The editors' shortcuts, from text boxes and memos alike. The form shows card 2 of 3 first.
    void editorShortcuts_data() {
        QTest::addColumn<Editor>("which");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("from");     // the field that has the focus
        QTest::addColumn<QString>("position"); // the card number afterwards
        QTest::addColumn<QString>("window");   // the dialog the key opens, or empty
        QTest::addColumn<QString>("message");  // the last message afterwards, or empty
        struct Row {
            Editor which;
            const char* name;
            const char* line; // a text box
            const char* memo;
        };
        const Row editors[] = {
            {Editor::Autori, "authors", "txtGeneri", "txtBiografia"},
            {Editor::Testate, "sources", "txtTiratura", "txtCollaboratori"},
            {Editor::Bibliografie, "articles", "txtNote", "txtTesto"},
        };
        const char* const search[] = {"TfrmTrovaAutori", "TfrmTrovaTestate", "TfrmTrovaBibliografie"};
        const char* const exports[] = {"TfrmExpAutori", "TfrmExpTestate", "TfrmExpBibliografie"};
        for (int i = 0; i < 3; ++i) {
            const Row& r = editors[i];
            auto row = [&](const char* what, const char* field) -> QTestData& {
                return QTest::addRow("%s: %s in %s", r.name, what, field) << r.which;
            };
            for (const char* field : {r.line, r.memo}) {
                row("Ctrl+Home", field) << keyOf(Qt::CTRL | Qt::Key_Home) << field << "1"
                                        << ""
                                        << "";
                row("Ctrl+End", field) << keyOf(Qt::CTRL | Qt::Key_End) << field << "3"
                                       << ""
                                       << "";
                row("Ctrl+PgUp", field) << keyOf(Qt::CTRL | Qt::Key_PageUp) << field << "1"
                                        << ""
                                        << "";
                row("Ctrl+PgDown", field) << keyOf(Qt::CTRL | Qt::Key_PageDown) << field << "3"
                                          << ""
                                          << "";
                row("Ctrl+S", field) << keyOf(Qt::CTRL | Qt::Key_S) << field << "2"
                                     << "" << RecordEditor::kCardOverwritten;
                row("Ctrl+N", field) << keyOf(Qt::CTRL | Qt::Key_N) << field << ""
                                     << ""
                                     << "";
            }
            row("Ctrl+F", r.memo) << keyOf(Qt::CTRL | Qt::Key_F) << r.memo << "2" << search[i] << "";
            row("Ctrl+E", r.line) << keyOf(Qt::CTRL | Qt::Key_E) << r.line << "2" << exports[i] << "";
            row("F1", r.line) << keyOf(Qt::Key_F1) << r.line << "2"
                              << "TfrmGuida"
                              << "";
            row("Ctrl+H", r.memo) << keyOf(Qt::CTRL | Qt::Key_H) << r.memo << "2"
                                  << "" << RecordEditor::kNoVersions;
        }
    }
    void editorShortcuts() {
        QFETCH(Editor, which);
        QFETCH(int, key);
        QFETCH(QString, from);
        QFETCH(QString, position);
        QFETCH(QString, window);
        QFETCH(QString, message);
        ProgramFixture f;
        EditorUnderTest e = open(which);
        QVERIFY(front(e.window));
        writeThreeCards(e, f);
        e.window->cmdPrimoClick();
        e.window->cmdAvantiClick();
        QCOMPARE(editortest::position(e.window), QStringLiteral("2"));
        f.messages.clear();
        control(e.window, from)->setFocus(Qt::TabFocusReason);

        QString opened;
        std::optional<NextModal> next;
        if (!window.isEmpty())
            next.emplace([&](QWidget* modal) { opened = kindOfWindow(modal); });
        press(QKeyCombination::fromCombined(key));
        QCOMPARE(opened, window);
        QCOMPARE(editortest::position(e.window), position);
        QCOMPARE(f.messages.last().text, message);
        if (position == QLatin1String("")) // a new card: the form is blank and the first field has the focus
            QCOMPARE(textOf(e.window, e.first), QString());
    }

    // Each command's tooltip names its key; the status line keeps the hint as it was.
    void tooltipsNameTheKeys_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("key"); // empty: the command has none
        QTest::newRow("new") << "cmdNuovo"
                             << "Predisponi la schermata per l'inserimento di una nuova scheda."
                             << "Ctrl+N";
        QTest::newRow("save") << "cmdSalva"
                              << "Salva la scheda corrente in archivio."
                              << "Ctrl+S";
        QTest::newRow("find") << "cmdTrova"
                              << "Trova una scheda in archivio."
                              << "Ctrl+F";
        QTest::newRow("first") << "cmdPrimo"
                               << "Visualizza la prima scheda in archivio."
                               << "Ctrl+Inizio";
        QTest::newRow("previous") << "cmdIndietro"
                                  << "Visualizza la scheda precedente in archivio."
                                  << "Ctrl+Pag Su";
        QTest::newRow("next") << "cmdAvanti"
                              << "Visualizza la scheda successiva in archivio."
                              << "Ctrl+Pag Giù";
        QTest::newRow("last") << "cmdUltimo"
                              << "Visualizza l'ultima scheda in archivio."
                              << "Ctrl+Fine";
        QTest::newRow("workbook") << "cmdExcel"
                                  << "Esporta tutte le schede in archivio in un file di Microsoft Excel."
                                  << "Ctrl+E";
        QTest::newRow("help") << "cmdGuida"
                              << "Visualizza la pagina della guida sensibile al contesto."
                              << "F1";
        QTest::newRow("exit") << "cmdEsci"
                              << "Esci da questa schermata di lavoro."
                              << "";
    }
    void tooltipsNameTheKeys() {
        QFETCH(QString, command);
        QFETCH(QString, hint);
        QFETCH(QString, key);
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Testate);
        QVERIFY(front(e.window));
        QWidget* c = control(e.window, command);
        QCOMPARE(c->toolTip(), key.isEmpty() ? hint : hint + QStringLiteral(" (") + key + QLatin1Char(')'));
        mouseOver(c);
        QCOMPARE(textOf(e.window, QStringLiteral("panInfo")), hint);
    }

    // A held Ctrl+S: the first press saves, the repeats of the held key do nothing.
    void heldSaveSavesOnce() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        typeKeys(QStringLiteral("Neri"));
        QWidget* box = QApplication::focusWidget();
        QWindow* window = QGuiApplication::focusWindow();
        QTest::simulateEvent(window, true, Qt::Key_S, Qt::ControlModifier, QString(), false);
        for (int i = 0; i < 5; ++i)
            QTest::simulateEvent(window, true, Qt::Key_S, Qt::ControlModifier, QString(), true);
        QTest::simulateEvent(window, false, Qt::Key_S, Qt::ControlModifier, QString(), false);
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(QFile(f.file(e.file)).size(), qint64(kAutore.size));
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(textOf(e.window, e.first), QStringLiteral("Neri")); // no "s" typed by the repeats
        // The next press is a new press: it saves again (over the same card).
        press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(f.messages.count(), 2);
        QCOMPARE(f.messages.last().text, RecordEditor::kCardOverwritten);
    }

    // While a dialog is open over an editor, its keys do nothing to the editor underneath.
    void dialogKeepsTheEditorStill_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+S") << keyOf(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Ctrl+N") << keyOf(Qt::CTRL | Qt::Key_N);
        QTest::newRow("Ctrl+End") << keyOf(Qt::CTRL | Qt::Key_End);
        QTest::newRow("Ctrl+F") << keyOf(Qt::CTRL | Qt::Key_F);
        QTest::newRow("F1") << keyOf(Qt::Key_F1);
    }
    void dialogKeepsTheEditorStill() {
        QFETCH(int, key);
        ProgramFixture f;
        EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        writeThreeCards(e, f);
        e.window->cmdPrimoClick();
        const QByteArray before = readFile(f.file(e.file));
        f.messages.clear();

        // The RTF dialog, open over the editor as its command opens it (without waiting here).
        TfrmCreaRTF dialog(e.window);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(front(&dialog));
        QCOMPARE(QApplication::activeModalWidget(), &dialog);

        // Any other dialog the key might open is noted and closed at once.
        bool otherWindow = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != &dialog) {
                otherWindow = true;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        watch.start();
        press(QKeyCombination::fromCombined(key));
        QTest::qWait(20);
        QVERIFY(!otherWindow);
        QVERIFY(dialog.isVisible());
        QCOMPARE(editortest::position(e.window), QStringLiteral("1"));
        QCOMPARE(textOf(e.window, e.first), QStringLiteral("Alfa"));
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(readFile(f.file(e.file)), before);
    }

    // A save that waits for another workstation runs the event loop; the keys pressed meanwhile (a
    // second save, a new card, a move) start nothing inside it.
    void keysWaitWhileSaveWaits() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        const QString path = f.file(e.file);
        QVERIFY(writeFile(path, textCard(kAutore, {{"Autore", QStringLiteral("Primo")}})));
        typeKeys(QStringLiteral("Secondo"));
        auto other = std::make_unique<OtherWorkstation>(path);
        QVERIFY(other->locked());
        int pressed = 0;
        QTimer keys;
        keys.setInterval(40);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            // Before the waiting line shows (a second): the window still looks as usual.
            const QKeyCombination sequence[] = {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_End,
                                                Qt::CTRL | Qt::Key_S};
            if (pressed < 4)
                press(sequence[pressed++]);
            else
                other.reset(); // the other workstation lets go
        });
        keys.start();
        press(Qt::CTRL | Qt::Key_S);
        keys.stop();
        QCOMPARE(pressed, 4);
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(position(e.window), QStringLiteral("2"));
        QCOMPARE(textOf(e.window, e.first), QStringLiteral("Secondo"));
        QCOMPARE(QFile(path).size(), qint64(2 * kAutore.size));
    }

    // Esc closes the dialogs whose buttons are not their only way out. The card is saved first (the
    // author's folder needs a saved card).
    void escapeCloses_data() {
        QTest::addColumn<Editor>("which");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("RTF sheet") << Editor::Autori << "cmdWord"
                                   << "TfrmCreaRTF";
        QTest::newRow("authors export") << Editor::Autori << "cmdExcel"
                                        << "TfrmExpAutori";
        QTest::newRow("author's folder") << Editor::Autori << "cmdCartella"
                                         << "TfrmCartella";
        QTest::newRow("sources export") << Editor::Testate << "cmdExcel"
                                        << "TfrmExpTestate";
        QTest::newRow("attachments of a source") << Editor::Testate << "cmdCartella"
                                                 << "TfrmAllegaCartella";
        QTest::newRow("attachments of an article") << Editor::Bibliografie << "cmdCartella"
                                                   << "TfrmAllegaCartella";
        QTest::newRow("articles export") << Editor::Bibliografie << "cmdExcel"
                                         << "TfrmExpBibliografie";
    }
    void escapeCloses() {
        QFETCH(Editor, which);
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        ProgramFixture f;
        const EditorUnderTest e = open(which);
        QVERIFY(front(e.window));
        typeKeys(QStringLiteral("Prova"));
        press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(position(e.window), QStringLiteral("1"));
        QString opened;
        bool closed = false;
        NextModal next([&](QWidget* modal) {
            opened = kindOfWindow(modal);
            QVERIFY(front(modal));
            press(Qt::Key_Escape);
            closed = !modal->isVisible();
        });
        QVERIFY(tabTo(command));
        press(Qt::Key_Return);
        QCOMPARE(opened, dialog);
        QVERIFY(closed);
        QCOMPARE(f.visibleWindow(), e.window);
    }

    // The message boxes close on Esc, with the answer of their way out: Cancel, No, or the one OK.
    void messageBoxesCloseOnEscape_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::newRow("information") << int(MessageKind::Information) << int(Answer::Cancel);
        QTest::newRow("warning") << int(MessageKind::Warning) << int(Answer::Cancel);
        QTest::newRow("error") << int(MessageKind::Error) << int(Answer::Cancel);
        QTest::newRow("question") << int(MessageKind::Confirmation) << int(Answer::No);
        QTest::newRow("plain") << int(MessageKind::Plain) << int(Answer::Ok);
    }
    void messageBoxesCloseOnEscape() {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QWidget owner; // no program here: the real message boxes, not the test's script
        owner.show();
        QVERIFY(front(&owner));
        bool closed = false;
        NextModal next([&](QWidget* box) {
            QVERIFY(front(box));
            press(Qt::Key_Escape);
            closed = !box->isVisible();
        });
        const Answer given = showMessage(&owner, MessageKind(kind), QStringLiteral("Prova"));
        QVERIFY(next.seen());
        QVERIFY(closed);
        QCOMPARE(int(given), answer);
    }

    // F1 opens the help of the window in front.
    void helpKey_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main menu") << "TfrmAvvio";
        QTest::newRow("year selector") << "TfrmMenuServizi";
        QTest::newRow("export window") << "TfrmExpTestate";
    }
    void helpKey() {
        QFETCH(QString, window);
        ProgramFixture f;
        const LongLivedWindows& w = f.windows();
        QString title;
        auto readTitle = [&title](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lblTitolo")))
                title = label->text();
        };
        if (window == QLatin1String("TfrmExpTestate")) {
            const EditorUnderTest e = open(Editor::Testate);
            QVERIFY(front(e.window));
            // The export window opens first; F1 there opens its help over it.
            NextModal exporting([&](QWidget* modal) {
                QVERIFY(front(modal));
                NextModal inner(readTitle);
                press(Qt::Key_F1);
            });
            press(Qt::CTRL | Qt::Key_E);
            QCOMPARE(title, QStringLiteral("Esportazione archivio testate editoriali in Microsoft Excel."));
            return;
        }
        QWidget* shown = window == QLatin1String("TfrmAvvio") ? w.avvio : w.menuServizi;
        handOver(w.password, shown);
        QVERIFY(front(shown));
        NextModal help(readTitle);
        press(Qt::Key_F1);
        QCOMPARE(title, window == QLatin1String("TfrmAvvio") ? QStringLiteral("Uno sguardo ad Foliarium.")
                                                             : QStringLiteral("Applicazione Schedario Articoli."));
    }

    // The help window stays on Esc: Tab to "Chiudi" and Enter is the keyboard's way out.
    void helpWindowLeavesByChiudi() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        bool stayedOnEscape = false, closedByEnter = false;
        NextModal next([&](QWidget* modal) {
            QVERIFY(front(modal));
            press(Qt::Key_Escape);
            stayedOnEscape = modal->isVisible();
            QVERIFY(tabTo(QStringLiteral("btnChiudi")));
            press(Qt::Key_Return);
            closedByEnter = !modal->isVisible();
        });
        press(Qt::Key_F1);
        QVERIFY(stayedOnEscape);
        QVERIFY(closedByEnter);
    }

    // The link of the help window is reached by Tab and opened by Enter or Space, once per press.
    void helpLinkByKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void helpLinkByKeyboard() {
        QFETCH(int, key);
        ProgramFixture f;
        QWidget* menu = f.windows().avvio;
        handOver(f.windows().password, menu);
        QVERIFY(front(menu));
        NextModal next([&](QWidget* modal) {
            QVERIFY(front(modal));
            QVERIFY(tabTo(QStringLiteral("lnkWeb")));
            press(Qt::Key(key));
        });
        press(Qt::Key_F1);
        QVERIFY(next.seen());
        QCOMPARE(f.opened.commands,
                 QStringList{QLatin1Char('"') + f.file(QStringLiteral("Guida.pdf")) + QLatin1Char('"')});
    }

    // Enter on each focused button of the password windows and the year selector.
    void enterOnFocusedButtons_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result"); // the window in front afterwards, or "ended"
        QTest::newRow("password: OK") << "TfrmPassword"
                                      << "cmdOK"
                                      << "TfrmAvvio";
        QTest::newRow("password: Esci") << "TfrmPassword"
                                        << "cmdEsci"
                                        << "ended";
        QTest::newRow("password: Cambia password") << "TfrmPassword"
                                                   << "btnCambiaPassword"
                                                   << "TfrmCambiaPassword";
        QTest::newRow("change: Chiudi") << "TfrmCambiaPassword"
                                        << "cmdEsci"
                                        << "TfrmPassword";
        QTest::newRow("change: OK, never by Enter") << "TfrmCambiaPassword"
                                                    << "cmdOK"
                                                    << "TfrmCambiaPassword";
        QTest::newRow("year: Apri") << "TfrmMenuServizi"
                                    << "btnApriPreventivi"
                                    << "TfrmBibliografie";
        QTest::newRow("year: help") << "TfrmMenuServizi"
                                    << "imgGuida"
                                    << "TfrmGuida";
        QTest::newRow("year: exit") << "TfrmMenuServizi"
                                    << "imgEsci"
                                    << "TfrmAvvio";
    }
    void enterOnFocusedButtons() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, result);
        ProgramFixture f;
        QSignalSpy ended(&ProgramEvents::instance(), &ProgramEvents::ended);
        f.start();
        if (window == QLatin1String("TfrmPassword")) {
            typeKeys(kPassword);
        } else if (window == QLatin1String("TfrmCambiaPassword")) {
            QVERIFY(tabTo(QStringLiteral("btnCambiaPassword")));
            press(Qt::Key_Space);
            QVERIFY(front(f.windows().cambiaPassword));
            for (const QString& text : {kPassword, QStringLiteral("nuova"), QStringLiteral("nuova")}) {
                typeKeys(text);
                press(Qt::Key_Tab);
            }
        } else {
            handOver(f.windows().password, f.windows().menuServizi);
            QVERIFY(front(f.windows().menuServizi));
        }
        QCOMPARE(kindOfWindow(f.visibleWindow()), window);
        QVERIFY(tabTo(button));
        QString modal;
        std::optional<NextModal> next;
        if (result == QLatin1String("TfrmGuida"))
            next.emplace([&](QWidget* m) { modal = kindOfWindow(m); });
        press(Qt::Key_Return);
        if (result == QLatin1String("ended"))
            QCOMPARE(ended.count(), 1);
        else if (result == QLatin1String("TfrmGuida"))
            QCOMPARE(modal, result);
        else
            QCOMPARE(kindOfWindow(f.visibleWindow()), result);
        if (window == QLatin1String("TfrmCambiaPassword") && button == QLatin1String("cmdOK")) {
            // Enter pressed nothing; Space, the button's other key, does.
            QCOMPARE(f.messages.count(), 0);
            QCOMPARE(focusName(), QStringLiteral("cmdOK"));
            press(Qt::Key_Space);
            QCOMPARE(f.messages.last().text, TfrmCambiaPassword::kCompletata);
        }
    }

    // The year selector's path: the year, Enter, Enter opens it.
    void yearEnterEnter() {
        ProgramFixture f;
        QVERIFY(signIn(f));
        QVERIFY(tabTo(QStringLiteral("imgTesti")));
        press(Qt::Key_Return);
        QVERIFY(front(f.windows().menuServizi));
        QCOMPARE(focusName(), QStringLiteral("txtAnnoPreventivi"));
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Backspace);
        typeKeys(QStringLiteral("1987"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("btnApriPreventivi"));
        QCOMPARE(f.visibleWindow(), f.windows().menuServizi); // the first Enter only moves on
        press(Qt::Key_Return);
        QCOMPARE(f.visibleWindow(), f.windows().bibliografie);
        QCOMPARE(textOf(f.windows().bibliografie, QStringLiteral("lblFile")), f.file(QStringLiteral("1987.art")));
    }

    // Screen readers: every focusable command is a button with a name and a description; the main
    // menu's pictures too; a focus change is announced.
    void commandsForScreenReaders_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main menu") << "TfrmAvvio";
        QTest::newRow("year selector") << "TfrmMenuServizi";
        QTest::newRow("authors") << "TfrmAutori";
        QTest::newRow("sources") << "TfrmTestate";
        QTest::newRow("articles") << "TfrmBibliografie";
    }
    void commandsForScreenReaders() {
        QFETCH(QString, window);
        ProgramFixture f;
        const LongLivedWindows& w = f.windows();
        QWidget* shown = nullptr;
        for (QWidget* candidate : {w.avvio, w.menuServizi, w.autori, w.testate, w.bibliografie})
            if (candidate->objectName() == window)
                shown = candidate;
        QVERIFY(shown);
        handOver(w.password, shown);
        QVERIFY(front(shown));
        int commands = 0;
        const QList<QAbstractButton*> buttons = shown->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : buttons) {
            if (!b->isVisible())
                continue;
            ++commands;
            // A picture that repeats a command (a main menu column's caption) leaves the keyboard to the
            // focusable picture of the same name.
            const bool repeats = std::any_of(buttons.begin(), buttons.end(), [b](const QAbstractButton* other) {
                return other != b && other->accessibleName() == b->accessibleName() &&
                       (other->focusPolicy() & Qt::TabFocus);
            });
            QVERIFY2((b->focusPolicy() & Qt::TabFocus) || repeats, qPrintable(b->objectName()));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::Button);
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(!iface->text(QAccessible::Description).isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(iface->actionInterface() &&
                         iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                     qPrintable(b->objectName()));
        }
        QVERIFY(commands >= 2);
    }

    void editorHintsAreDescriptions() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Bibliografie);
        QVERIFY(front(e.window));
        QAccessibleInterface* salva = QAccessible::queryAccessibleInterface(control(e.window, "cmdSalva"));
        QCOMPARE(salva->text(QAccessible::Name), QStringLiteral("Salva"));
        QCOMPARE(salva->text(QAccessible::Description), QStringLiteral("Salva la scheda corrente in archivio."));
        QAccessibleInterface* cartella = QAccessible::queryAccessibleInterface(control(e.window, "cmdCartella"));
        QCOMPARE(cartella->text(QAccessible::Description), QStringLiteral("Allega file alla scheda corrente."));
    }

    // What a screen reader reads when the focus moves onto a command: it is focusable, it has the
    // focus, and it says its name and its hint. (The offscreen screen has no accessibility bridge, so
    // the announcement itself is sent only where one runs; the focus it announces is checked here.)
    void focusedCommandIsWhatIsHeard() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Autori);
        QVERIFY(front(e.window));
        for (const char* name : {"cmdNuovo", "cmdSalva", "cmdTrova"}) {
            QVERIFY(tabTo(QLatin1String(name)));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            QVERIFY(iface);
            QVERIFY(iface->state().focusable);
            QVERIFY(iface->state().focused);
            QCOMPARE(iface->object()->objectName(), QLatin1String(name));
        }
        QAccessibleInterface* trova = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QCOMPARE(trova->text(QAccessible::Name), QStringLiteral("Trova"));
        QCOMPARE(trova->text(QAccessible::Description), QStringLiteral("Trova una scheda in archivio."));
        QAccessibleInterface* salva = QAccessible::queryAccessibleInterface(control(e.window, "cmdSalva"));
        QVERIFY(!salva->state().focused);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
