// Screen readers and GUI automation reach every control by a name: each one the user can see or
// use carries an accessible name, in every long-lived window and in the search windows.
#include "archive/recordeditor.h"
#include "documents/allegacartella.h"
#include "documents/cartella.h"
#include "documents/crearrtf.h"
#include "documents/exportwindow.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"
#include "shell/helpwindows.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

// The controls of a window that lack an accessible name, by control name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             (qobject_cast<QLabel*>(w) && !w->isHidden() && !w->objectName().isEmpty());
        if (!control || w->objectName().startsWith(QLatin1String("qt_")) || !w->parentWidget())
            continue;
        if (w->accessibleName().trimmed().isEmpty())
            unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                  : w->objectName());
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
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

    void searchWindows_data() {
        QTest::addColumn<int>("opening");
        QTest::newRow("authors") << int(SearchOpening::Autori);
        QTest::newRow("sources") << int(SearchOpening::Testate);
        QTest::newRow("articles") << int(SearchOpening::Bibliografie);
    }
    void searchWindows() {
        QFETCH(int, opening);
        ProgramFixture program;
        std::unique_ptr<SearchWindow> window(
            createSearchWindow(program.windows().autori, static_cast<SearchOpening>(opening)));
        QVERIFY(!window->accessibleName().isEmpty());
        QCOMPARE(unnamedControls(window.get()), QStringList());
    }

    void attachmentWindows() {
        ProgramFixture program;
        TfrmAllegaCartella allega(program.windows().testate);
        TfrmCartella cartella(program.windows().autori);
        for (QWidget* window : {static_cast<QWidget*>(&allega), static_cast<QWidget*>(&cartella)}) {
            QVERIFY(!window->accessibleName().isEmpty());
            QCOMPARE(unnamedControls(window), QStringList());
        }
    }

    // The export window of each editor and the RTF dialog.
    void documentWindows() {
        ProgramFixture program;
        const LongLivedWindows& w = program.windows();
        for (QWidget* editor : {w.autori, w.testate, w.bibliografie}) {
            std::unique_ptr<ExportWindow> window(createExportWindow(qobject_cast<RecordEditor*>(editor)));
            QVERIFY(!window->accessibleName().isEmpty());
            QCOMPARE(unnamedControls(window.get()), QStringList());
        }
        TfrmCreaRTF dialog(w.autori);
        QVERIFY(!dialog.accessibleName().isEmpty());
        QCOMPARE(unnamedControls(&dialog), QStringList());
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
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
