// Start-up and the hand-over between the long-lived windows: exactly one of them on screen at a time.

#include "support/testsupport.h"

#include "app/startup.h"

#include "shell/avvio.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestNavigation : public QObject {
    Q_OBJECT

    static QAbstractButton* control(QWidget* w, const char* name) {
        // findChild searches all descendants by object name and returns null when no button has
        // that name, so callers that need the control check it first.
        return w->findChild<QAbstractButton*>(QLatin1String(name));
    }
    // Starts the program and signs in with the installed password.
    static bool toMainMenu(ProgramFixture& f) {
        // start() must come first, since the password window is not shown and cannot be typed into
        // until then.
        f.start();
        QWidget* p = f.windows().password;
        QTest::keyClicks(p->findChild<QLineEdit*>(QStringLiteral("txtPassword")), "varcodiprovaok");
        QTest::mouseClick(control(p, "cmdOK"), Qt::LeftButton);
        // Signing in counts as successful only when the main menu is the single visible window.
        return f.visibleWindow() == f.windows().avvio;
    }

private slots:
    // Qt's own dialogs (print, file, progress) speak Italian like the windows.
    void qtDialogsSpeakItalian() {
        // The translations must be installed before the lookups; the context names are the ones
        // Qt's dialogs use, so a missing file would return the English source text.
        installItalianTranslations();
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Stampa"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
    }

    void startShowsOnlyThePasswordWindow() {
        ProgramFixture f;
        const LongLivedWindows& w = f.windows();
        // All seven long-lived windows exist once the fixture is built, yet none is visible until
        // start() shows the password window.
        for (QWidget* window :
             {w.password, w.avvio, w.cambiaPassword, w.autori, w.menuServizi, w.bibliografie, w.testate})
            QVERIFY(window);
        QCOMPARE(f.visibleCount(), 0);
        f.start();
        QCOMPARE(f.visibleWindow(), w.password);
        QVERIFY(toMainMenu(f));
        QCOMPARE(w.avvio->windowTitle(), QStringLiteral(" Foliarium"));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(",")); // set when the main menu was created
    }

    void mainMenuHasItsPictures() {
        ProgramFixture f;
        // Each clickable element of the three columns and the menu's other pictures must be a
        // button with the pointing-hand cursor.
        for (const char* name :
             {"imgAutori", "btnAutori", "infAutori", "imgGiornali", "btnGiornali", "infGiornali", "imgTesti",
              "btnTesti", "infTesti", "imgInfo", "imgGuida", "imgCopyright", "imgSito", "imgEsci"}) {
            QAbstractButton* picture = control(f.windows().avvio, name);
            QVERIFY2(picture, name);
            QCOMPARE(picture->cursor().shape(), Qt::PointingHandCursor);
        }
        // These three are only required to exist as widgets; they are not expected to react to
        // clicks.
        for (const char* name : {"imgIcona", "imgTitolo", "imgSottotitolo"})
            QVERIFY2(f.windows().avvio->findChild<QWidget*>(QLatin1String(name)), name);
    }

    void columnsLeadToTheirWindowsAndBack_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("target"); // index into the windows below
        for (const char* name : {"imgAutori", "btnAutori", "infAutori"})
            QTest::newRow(name) << name << 0;
        for (const char* name : {"imgGiornali", "btnGiornali", "infGiornali"})
            QTest::newRow(name) << name << 1;
        for (const char* name : {"imgTesti", "btnTesti", "infTesti"})
            QTest::newRow(name) << name << 2;
    }

    void columnsLeadToTheirWindowsAndBack() {
        QFETCH(QString, picture);
        QFETCH(int, target);
        ProgramFixture f;
        QVERIFY(toMainMenu(f));
        // The order matches the target indexes of the data rows: 0 authors, 1 periodicals, 2 the
        // services menu reached from the texts column.
        QWidget* const targets[] = {f.windows().autori, f.windows().testate, f.windows().menuServizi};
        // control takes a const char*, so the name is converted to Latin-1; the temporary byte
        // array lives until the end of the full expression, which covers the click.
        QTest::mouseClick(control(f.windows().avvio, picture.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), targets[target]);
        // Closing it, by its title bar as by its exit command, returns to the main menu.
        targets[target]->close();
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
    }

    void programEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("main menu exit picture") << "imgEsci";
        QTest::newRow("main menu title bar") << "close";
        QTest::newRow("password window Esci") << "cmdEsci";
    }

    void programEnds() {
        QFETCH(QString, how);
        ProgramFixture f;
        // The spy is attached before any action, so the single emission is counted whichever of
        // the three routes ends the program.
        QSignalSpy ended(&ProgramEvents::instance(), &ProgramEvents::ended);
        if (how == QLatin1String("cmdEsci")) {
            f.start();
            QTest::mouseClick(control(f.windows().password, "cmdEsci"), Qt::LeftButton);
        } else {
            QVERIFY(toMainMenu(f));
            if (how == QLatin1String("close"))
                f.windows().avvio->close();
            else
                QTest::mouseClick(control(f.windows().avvio, "imgEsci"), Qt::LeftButton);
        }
        QCOMPARE(ended.count(), 1);
        // Besides one ended signal, every long-lived window must be hidden afterwards.
        QCOMPARE(f.visibleCount(), 0);
    }

    void cambiaPasswordGoesAndComesBack() {
        ProgramFixture f;
        f.start();
        // The password-change window is reached before signing in, and its Esci returns to the
        // password window rather than to the main menu.
        QTest::mouseClick(control(f.windows().password, "btnCambiaPassword"), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), f.windows().cambiaPassword);
        QTest::mouseClick(control(f.windows().cambiaPassword, "cmdEsci"), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), f.windows().password);
    }

    void siteBannerOpensTheWebSite() {
        ProgramFixture f;
        QVERIFY(toMainMenu(f));
        QTest::mouseClick(control(f.windows().avvio, "imgSito"), Qt::LeftButton);
        // value(0) yields an empty QUrl when nothing was recorded, so a missing target fails the
        // comparison instead of reading out of range.
        QCOMPARE(f.opened.commands, QStringList{TfrmAvvio::kSitoWeb});
        QCOMPARE(f.opened.targets.value(0), QUrl(QStringLiteral("https://www.foliarium.it")));
        // Opening the site leaves the main menu on screen.
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
