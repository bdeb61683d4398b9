// Screen readers and GUI automation reach every control by a name: each one the user can see or
// use carries an accessible name, in every long-lived window and in the search windows; labels and
// titles that change tell the screen reader what the screen shows now.
#include "archive/recordeditor.h"
#include "archive/versionswindow.h"
#include "documents/allegacartella.h"
#include "documents/cartella.h"
#include "documents/crearrtf.h"
#include "documents/exportwindow.h"
#include "documents/testoletto.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "shell/helpwindows.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

// The controls of a window that lack an accessible name, by control name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Edits, buttons and item views always count as controls; a label counts only when it is
        // visible and has an object name, so layout captions with no object name and hidden labels
        // are not required to carry a name.
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             (qobject_cast<QLabel*>(w) && !w->isHidden() && !w->objectName().isEmpty());
        // Widgets whose object names start with "qt_" belong to Qt and are skipped, as are widgets
        // with no parent widget.
        if (!control || w->objectName().startsWith(QLatin1String("qt_")) || !w->parentWidget())
            continue;
        // A name made only of spaces counts as missing. Each offender is listed by its object
        // name, or by its class name when it has none, so a failing QCOMPARE shows which controls
        // need a name.
        if (w->accessibleName().trimmed().isEmpty())
            unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                  : w->objectName());
    }
    // The callers compare this list with an empty one, so a failure prints every unnamed control
    // at once.
    return unnamed;
}

// What a screen reader hears as the name of a widget.
QString heard(QWidget* w) {
    // Asks Qt's accessibility layer rather than reading accessibleName(), so the test gets the
    // name an assistive tool would get, including a name that a custom interface builds from a
    // label's text; the "<no interface>" marker matches no real name, so comparisons against it
    // fail.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The mouse moving over a widget, as the hover hints see it.
void hover(QWidget* w) {
    // This is the centre of the widget in its own coordinates. The global position is derived from
    // it, so hover handlers that read either position see the same point.
    const QPoint at = w->rect().center();
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move directly to the widget, without the event loop and without
    // moving the real cursor, so its handlers have run before the next line.
    QApplication::sendEvent(w, &move);
}

// Returns the first descendant widget with that object name, or null when there is none.
QWidget* child(QWidget* window, const char* name) {
    return window->findChild<QWidget*>(QLatin1String(name));
}

} // namespace

// Each test builds its own ProgramFixture, so windows and archive contents never carry over from
// one test to the next.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // QVERIFY2 prints the object name of a window that has no accessible name.
    void longLivedWindows() {
        ProgramFixture program;
        const LongLivedWindows& w = program.windows();
        for (QWidget* window :
             {w.password, w.avvio, w.cambiaPassword, w.autori, w.menuServizi, w.bibliografie, w.testate}) {
            QVERIFY(window);
            QVERIFY2(!window->accessibleName().isEmpty(), qPrintable(window->objectName()));
            QCOMPARE(unnamedControls(window), QStringList());
        }
    }

    // Each row carries the SearchOpening as an int, and searchWindows casts it back.
    void searchWindows_data() {
        QTest::addColumn<int>("opening");
        QTest::newRow("authors") << int(SearchOpening::Autori);
        QTest::newRow("sources") << int(SearchOpening::Testate);
        QTest::newRow("articles") << int(SearchOpening::Bibliografie);
    }
    void searchWindows() {
        QFETCH(int, opening);
        ProgramFixture program;
        // The unique_ptr deletes the search window when the test ends.
        std::unique_ptr<SearchWindow> window(
            createSearchWindow(program.windows().autori, static_cast<SearchOpening>(opening)));
        QVERIFY(!window->accessibleName().isEmpty());
        QCOMPARE(unnamedControls(window.get()), QStringList());
    }

    // The three attachment windows are built on the stack, each parented to a long-lived editor.
    void attachmentWindows() {
        ProgramFixture program;
        TfrmAllegaCartella allega(program.windows().testate);
        TfrmCartella cartella(program.windows().autori);
        TfrmTestoLetto letto(QStringLiteral("ritaglio.png"), QStringLiteral("testo"), QString(),
                             program.windows().bibliografie);
        for (QWidget* window :
             {static_cast<QWidget*>(&allega), static_cast<QWidget*>(&cartella), static_cast<QWidget*>(&letto)}) {
            QVERIFY(!window->accessibleName().isEmpty());
            QCOMPARE(unnamedControls(window), QStringList());
        }
    }

    // The export window of each editor and the RTF dialog.
    void documentWindows() {
        ProgramFixture program;
        const LongLivedWindows& w = program.windows();
        for (QWidget* editor : {w.autori, w.testate, w.bibliografie}) {
            // Each of the three editors is cast to RecordEditor and gets its own export window,
            // which is deleted at the end of its iteration.
            std::unique_ptr<ExportWindow> window(createExportWindow(qobject_cast<RecordEditor*>(editor)));
            QVERIFY(!window->accessibleName().isEmpty());
            QCOMPARE(unnamedControls(window.get()), QStringList());
        }
        TfrmCreaRTF dialog(w.autori);
        QVERIFY(!dialog.accessibleName().isEmpty());
        QCOMPARE(unnamedControls(&dialog), QStringList());
    }
    // "Versioni precedenti della scheda", and the command that opens it in each editor.
    void versionsWindow() {
        ProgramFixture program;
        // Two fields and one version holding a blank author card are enough to build every control
        // of the versions window.
        static constexpr EditorField fields[] = {{"txtAutore", "Nome autore:", 0, 0, 10, 10, false},
                                                 {"txtBiografia", "Biografia:", 0, 0, 10, 10, true}};
        TfrmVersioni window(kAutore, fields, 1,
                            {cardhistory::Version{0, QStringLiteral("pc"), QString(), blankCard(kAutore)}},
                            program.windows().autori);
        QCOMPARE(window.accessibleName(), QStringLiteral("Versioni precedenti della scheda"));
        QCOMPARE(unnamedControls(&window), QStringList());
        const LongLivedWindows& w = program.windows();
        for (QWidget* editor : {w.autori, w.testate, w.bibliografie}) {
            QWidget* command = child(editor, "cmdVersioni");
            QVERIFY(command);
            QVERIFY(!command->accessibleName().isEmpty());
            // Besides having a name, the command must mention its Ctrl+H shortcut in its tooltip.
            QVERIFY(command->toolTip().contains(QLatin1String("Ctrl+H")));
        }
    }
    void helpWindows() {
        ProgramFixture program;
        TfrmGuida guida(program.windows().avvio);
        TfrmInfo info(program.windows().avvio);
        TfrmSplash splash(program.windows().avvio);
        for (QWidget* window :
             {static_cast<QWidget*>(&guida), static_cast<QWidget*>(&info), static_cast<QWidget*>(&splash)}) {
            QVERIFY2(!window->accessibleName().isEmpty(), qPrintable(window->objectName()));
            QCOMPARE(unnamedControls(window), QStringList());
        }
    }

    // The editor's card number and status line are heard as they read after each change.
    void editorLabelsFollowTheirText() {
        ProgramFixture program;
        QWidget* editor = program.windows().autori;
        // The editor is handed over from the start window and waited on until it is exposed, so
        // the clicks that follow reach a shown window.
        handOver(program.windows().avvio, editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QWidget* number = child(editor, "lblPosizione");
        QWidget* status = child(editor, "panInfo");
        QCOMPARE(heard(number), QStringLiteral("Numero della scheda")); // a new card shows no number
        QCOMPARE(heard(status), QStringLiteral("Pronto per archiviare una nuova scheda..."));

        static_cast<QLineEdit*>(child(editor, "txtAutore"))->setText(QStringLiteral("Rossi"));
        QTest::mouseClick(child(editor, "cmdSalva"), Qt::LeftButton);
        // Saving the card gives it number 1 and Nuovo empties the number again. The second save
        // gives number 2, and Primo goes back to card 1, so the name follows each change.
        QCOMPARE(heard(number), QStringLiteral("1"));
        QTest::mouseClick(child(editor, "cmdNuovo"), Qt::LeftButton);
        QCOMPARE(heard(number), QStringLiteral("Numero della scheda"));
        static_cast<QLineEdit*>(child(editor, "txtAutore"))->setText(QStringLiteral("Bianchi"));
        QTest::mouseClick(child(editor, "cmdSalva"), Qt::LeftButton);
        QCOMPARE(heard(number), QStringLiteral("2"));
        QTest::mouseClick(child(editor, "cmdPrimo"), Qt::LeftButton);
        QCOMPARE(heard(number), QStringLiteral("1"));

        // Hover hints write into the status line. Over the field background the line is empty, so
        // the status is heard by its fallback name "Riga di stato".
        hover(child(editor, "cmdUltimo"));
        QCOMPARE(heard(status), QStringLiteral("Visualizza l'ultima scheda in archivio."));
        hover(child(editor, "shpSfondoCampi"));
        QCOMPARE(heard(status), QStringLiteral("Riga di stato")); // the line is empty now
        hover(child(editor, "cmdSalva"));
        QCOMPARE(heard(status), QStringLiteral("Salva la scheda corrente in archivio."));
    }

    // After a search the count is heard as the screen shows it; the waiting line by its text.
    void searchCountFollowsItsText() {
        ProgramFixture program;
        {
            // The editor pointer is scoped to this block, which only fills the archive.
            RecordEditor* editor = static_cast<RecordEditor*>(program.windows().autori);
            handOver(program.windows().avvio, editor);
            // Three authors are saved; the expected count of 2 takes in both names containing
            // "Rossi" and leaves out "Verdi".
            for (const char* name : {"Rossi Mario", "Paolo Rossi", "Verdi"}) {
                QTest::mouseClick(child(editor, "cmdNuovo"), Qt::LeftButton);
                static_cast<QLineEdit*>(child(editor, "txtAutore"))->setText(QLatin1String(name));
                QTest::mouseClick(child(editor, "cmdSalva"), Qt::LeftButton);
            }
        }
        std::unique_ptr<SearchWindow> window(createSearchWindow(program.windows().autori, SearchOpening::Autori));
        window->show();
        QWidget* count = child(window.get(), "lblTrovate");
        // The waiting line has no fixed name; it is heard by whatever text it shows.
        QCOMPARE(heard(child(window.get(), "lblAttendere")), window->findChild<QLabel*>("lblAttendere")->text());
        static_cast<QLineEdit*>(child(window.get(), "txtAutore"))->setText(QStringLiteral("rossi"));
        QTest::mouseClick(child(window.get(), "btnCerca"), Qt::LeftButton);
        QCOMPARE(heard(count), QStringLiteral("Il presente riepilogo contiene 2 schede."));
        // The count is checked twice: once against the expected wording and once against the
        // label's current text.
        QCOMPARE(heard(count), window->findChild<QLabel*>("lblTrovate")->text());
    }

    // The articles editor is heard by the title that names its year.
    void windowTitleFollowsTheYear() {
        ProgramFixture program;
        QWidget* selector = program.windows().menuServizi;
        handOver(program.windows().avvio, selector);
        QVERIFY(QTest::qWaitForWindowExposed(selector));
        // Opening two different years in turn shows that the title and its spoken name follow the
        // year chosen, not the first one opened.
        for (const char* year : {"2023", "1999"}) {
            auto* box = selector->findChild<QLineEdit*>(QStringLiteral("txtAnnoPreventivi"));
            box->setText(QLatin1String(year));
            QTest::mouseClick(child(selector, "btnApriPreventivi"), Qt::LeftButton);
            QWidget* editor = program.windows().bibliografie;
            QVERIFY(editor->windowTitle().contains(QLatin1String(year)));
            // The spoken name is the window title with surrounding spaces removed.
            QCOMPARE(heard(editor), editor->windowTitle().trimmed());
            QTest::mouseClick(child(editor, "cmdEsci"), Qt::LeftButton);
            // Leaving with Esci and handing the selector back from the start window lets the next
            // year begin from the selector.
            handOver(program.windows().avvio, selector);
        }
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
