// The password window: the check against the store, the OK rule, Enter and the focus frame.

#include "support/testfiles.h"
#include "support/testsupport.h"

#include "core/scrambler.h"
#include "shell/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The three results check() can expect from pressing OK; its metatype declaration below lets it be
// a QTest data column.
enum class Outcome { MainMenu, Wrong, ReadError };

// Builds a store with section Accesso and key Valore, lines ended by CR LF, the layout the
// password window reads.
QByteArray storeWith(const QString& value) {
    return "[Accesso]\r\nValore=" + value.toLatin1() + "\r\n";
}

void writeStore(const ProgramFixture& f, const QByteArray& content) {
    // A failed write is recorded as a test failure by QVERIFY, but only this helper returns; the
    // calling test goes on.
    QVERIFY(writeFile(f.file(QStringLiteral("unins000.dll")), content));
}
} // namespace
// Needed so QTest::addColumn<Outcome> and QFETCH can carry the enum; it must stay at global scope.
Q_DECLARE_METATYPE(Outcome)

class TestPassword : public QObject {
    Q_OBJECT

    static QLineEdit* box(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("txtPassword")); }
    // Returns null when the window has no push button of that name.
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }

private slots:
    void windowLooksAsDesigned() {
        ProgramFixture f;
        f.start();
        QWidget* w = f.windows().password;
        QCOMPARE(w->windowTitle(), QStringLiteral(" Foliarium - Accesso al programma"));
        QCOMPARE(w->size(), QSize(388, 405));
        // Neither a close button nor minimize and maximize buttons may appear in the title bar.
        QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblRigo05"))->text(),
                 QStringLiteral("Immetti la password e premi OK."));
        QCOMPARE(box(w)->echoMode(), QLineEdit::Password);
        QVERIFY(box(w)->font().bold());
        QCOMPARE(button(w, "cmdEsci")->text(), QStringLiteral("Esci"));
        QCOMPARE(button(w, "btnCambiaPassword")->text(), QStringLiteral("Cambia password"));
        // The hidden label exists but must not be visible to the user.
        QVERIFY(!w->findChild<QLabel*>(QStringLiteral("lblMemory"))->isVisible());
        // Tab order: box, OK, Esci, Cambia password.
        QCOMPARE(box(w)->nextInFocusChain(), button(w, "cmdOK"));
        QCOMPARE(button(w, "cmdOK")->nextInFocusChain(), button(w, "cmdEsci"));
        QCOMPARE(button(w, "cmdEsci")->nextInFocusChain(), button(w, "btnCambiaPassword"));
    }

    void check_data() {
        QTest::addColumn<QByteArray>("store"); // empty: no store at all
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray installed = installedPasswordStore();
        // Takes everything after the first equals sign and trims the trailing CR LF: from
        // "[Accesso]\r\nValore=XY\r\n" it keeps "XY".
        const QString value = QString::fromLatin1(installed).section(QLatin1Char('='), 1).trimmed();
        QTest::newRow("right") << installed << "varcodiprovaok" << Outcome::MainMenu;
        // Case and surrounding blanks do not matter for plain letters, but a blank inside the word
        // does.
        QTest::newRow("capitals") << installed << "VARCODIPROVAOK" << Outcome::MainMenu;
        QTest::newRow("mixed case") << installed << "VarCodiProvaOk" << Outcome::MainMenu;
        QTest::newRow("blanks around") << installed << "  varcodiprovaok  " << Outcome::MainMenu;
        QTest::newRow("blank inside") << installed << "varcodi provaok" << Outcome::Wrong;
        QTest::newRow("wrong") << installed << "varcodiprova" << Outcome::Wrong;
        // The stored hex digits are accepted in lower case, and an extra trailing digit of an
        // odd-length value is ignored.
        QTest::newRow("lower-case hex store") << storeWith(value.toLower()) << "varcodiprovaok" << Outcome::MainMenu;
        QTest::newRow("odd-length store")
            << storeWith(value + QLatin1Char('7')) << "varcodiprovaok" << Outcome::MainMenu;
        const QString accented = Crypt::EncodeText(QStringLiteral("CAFFÈ"));
        // Typed capitals matter only for plain letters: an accented lower-case letter is not
        // turned into its capital, so it fails to match a store encoded from capitals.
        QTest::newRow("accented capital kept") << storeWith(accented) << "caffÈ" << Outcome::MainMenu;
        QTest::newRow("accented case counts") << storeWith(accented) << "caffè" << Outcome::Wrong;
        // A missing store, section or key all count as a wrong password; only a pair that is not
        // hex gives the read error.
        QTest::newRow("missing store") << QByteArray() << "varcodiprovaok" << Outcome::Wrong;
        QTest::newRow("missing section") << QByteArray("[Altro]\r\nValore=" + value.toLatin1() + "\r\n")
                                         << "varcodiprovaok" << Outcome::Wrong;
        QTest::newRow("missing key") << QByteArray("[Accesso]\r\nAltro=1\r\n") << "varcodiprovaok" << Outcome::Wrong;
        QTest::newRow("non-hex pair") << storeWith(QStringLiteral("44G5")) << "varcodiprovaok" << Outcome::ReadError;
    }

    void check() {
        QFETCH(QByteArray, store);
        QFETCH(QString, typed);
        QFETCH(Outcome, outcome);
        // The false flag leaves no store in place, so the store comes only from the row; an empty
        // row means no file at all.
        ProgramFixture f(false);
        if (!store.isEmpty())
            writeStore(f, store);
        f.start();
        QWidget* w = f.windows().password;
        typeText(box(w), typed);
        // Every row types at least one non-blank character, so OK is enabled before the click.
        QVERIFY(button(w, "cmdOK")->isEnabled());
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);

        // Whatever the outcome, the decoded password is gone from the hidden label after the check.
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblMemory"))->text().isEmpty());
        switch (outcome) {
        case Outcome::MainMenu:
            QCOMPARE(f.messages.count(), 0);
            QCOMPARE(f.visibleWindow(), f.windows().avvio);
            QVERIFY(box(w)->text().isEmpty()); // the password does not stay behind in the hidden window
            break;
        case Outcome::Wrong:
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.last().kind, MessageKind::Plain);
            QCOMPARE(f.messages.last().text, QStringLiteral("Attenzione: password errata."));
            QCOMPARE(f.visibleWindow(), w);
            QVERIFY(box(w)->text().isEmpty());
            // After a wrong password the box is emptied, OK turns off again, and focus returns to
            // the box; QTRY waits for the focus, which may arrive through the event loop.
            QVERIFY(!button(w, "cmdOK")->isEnabled());
            QTRY_VERIFY(box(w)->hasFocus());
            break;
        case Outcome::ReadError:
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.last().kind, MessageKind::Plain);
            QCOMPARE(f.messages.last().text,
                     QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della "
                                    "password. Si consiglia di reinstallare il software."));
            QCOMPARE(f.visibleWindow(), w);
            // A read error keeps what was typed and leaves OK enabled, so the user can press again
            // without retyping.
            QCOMPARE(box(w)->text(), typed);
            QVERIFY(button(w, "cmdOK")->isEnabled());
            break;
        }
    }

    // No value is kept between two presses: a store put in place after a failure is used at once.
    void storeIsReadAtEachPress() {
        // Starts without a store, so the first press fails, which also empties the box for the
        // second attempt.
        ProgramFixture f(false);
        f.start();
        QWidget* w = f.windows().password;
        QTest::keyClicks(box(w), "varcodiprovaok");
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        QCOMPARE(f.messages.last().text, TfrmPassword::kPasswordErrata);
        // The store appears only after the first failure; signing in on the next press shows that
        // nothing read earlier was kept.
        writeStore(f, installedPasswordStore());
        QTest::keyClicks(box(w), "varcodiprovaok");
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
    }

    // OK is enabled only while the box holds a non-blank character.
    void okFollowsTheBox() {
        ProgramFixture f;
        f.start();
        QWidget* w = f.windows().password;
        QPushButton* ok = button(w, "cmdOK");
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(box(w), "  ");
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(box(w), "x");
        QVERIFY(ok->isEnabled());
        QTest::keyClick(box(w), Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(box(w), "x");
        // Clearing from code disables OK too, so the rule follows every change of text, not just
        // typing.
        box(w)->clear(); // emptied by the program
        QVERIFY(!ok->isEnabled());
    }

    void enterRunsOkOnce_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("signedIn");
        // With only blanks OK stays disabled, so Enter shows no message and leaves the blanks in
        // the box.
        QTest::newRow("blank box does nothing") << "   " << 0 << false;
        QTest::newRow("wrong password, one message") << "sbagliata" << 1 << false;
        QTest::newRow("right password") << "varcodiprovaok" << 0 << true;
    }

    void enterRunsOkOnce() {
        QFETCH(QString, typed);
        QFETCH(int, messages);
        QFETCH(bool, signedIn);
        ProgramFixture f;
        f.start();
        QWidget* w = f.windows().password;
        QTest::keyClicks(box(w), typed);
        QTest::keyClick(box(w), Qt::Key_Return);
        QCOMPARE(f.messages.count(), messages);
        QCOMPARE(f.visibleWindow(), signedIn ? f.windows().avvio : w);
        if (!signedIn) {
            QCOMPARE(w->focusWidget(), box(w)); // Enter never moves the focus on
            // A wrong password empties the box; the blank case keeps its spaces.
            QCOMPARE(box(w)->text(), messages ? QString() : typed);
        }
    }

    void focusFrameFollowsTheBox() {
        ProgramFixture f;
        f.start();
        QWidget* w = f.windows().password;
        auto* frame = w->findChild<QWidget*>(QStringLiteral("effPassword"));
        QVERIFY(frame);
        QTRY_VERIFY(box(w)->hasFocus());
        QVERIFY(frame->isVisible());
        // The frame sits 4 pixels outside the box on every side: a box at (10,20) of 100×30 gives
        // a frame at (6,16) of 108×38.
        QCOMPARE(frame->geometry(), box(w)->geometry().adjusted(-4, -4, 4, 4));
        // Typing enables OK first, because a disabled button takes no focus and Tab would skip it.
        QTest::keyClicks(box(w), "x");
        QTest::keyClick(box(w), Qt::Key_Tab);
        QTRY_VERIFY(button(w, "cmdOK")->hasFocus());
        QVERIFY(!frame->isVisible());
        // Backtab returns focus to the box, and the frame must show again.
        QTest::keyClick(button(w, "cmdOK"), Qt::Key_Backtab);
        QTRY_VERIFY(frame->isVisible());
    }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
