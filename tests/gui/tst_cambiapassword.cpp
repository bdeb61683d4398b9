// The password change window: the checks before anything is written, the store it writes, Enter and
// the way back to the password window.

#include "support/testfiles.h"
#include "support/testsupport.h"

#include "core/inistore.h"
#include "core/scrambler.h"
#include "shell/cambiapassword.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
// The four results a change attempt can have, one per row of change_data; change() picks its
// checks by this value.
enum class Outcome { Changed, OldWrong, Mismatch, Refused };
} // namespace
// Lets QTest::addColumn<Outcome> and QFETCH carry the enum in the data table.
Q_DECLARE_METATYPE(Outcome)

class TestCambiaPassword : public QObject {
    Q_OBJECT

    static QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
    // Raw bytes of the store file in the fixture folder, so a failed attempt can be checked as
    // leaving the file byte for byte as it was.
    static QByteArray storeBytes(const ProgramFixture& f) { return readFile(f.file(QStringLiteral("unins000.dll"))); }
    // The still encoded text under key Valore of section Accesso in the store; tests decode it
    // with Crypt::DecodeText or compare it with Crypt::EncodeText.
    static QString storedValue(const ProgramFixture& f) {
        return ini::readValue(f.file(QStringLiteral("unins000.dll")), QStringLiteral("Accesso"),
                              QStringLiteral("Valore"));
    }
    // Starts the program and opens the change window from the password window.
    static QWidget* openChange(ProgramFixture& f) {
        f.start();
        QTest::mouseClick(button(f.windows().password, "btnCambiaPassword"), Qt::LeftButton);
        // The change window counts as opened only when it is the visible window; otherwise null is
        // returned and the caller's QVERIFY(w) stops the test before any widget is touched.
        QWidget* w = f.windows().cambiaPassword;
        if (f.visibleWindow() != w)
            return nullptr;
        (void)QTest::qWaitForWindowActive(w);
        return w;
    }
    // Types the three boxes in screen order: old password, new password, confirmation.
    static void fill(QWidget* w, const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
        typeText(box(w, "txtPasswordOld"), oldPassword);
        typeText(box(w, "txtPasswordNew"), newPassword);
        typeText(box(w, "txtConferma"), confirmation);
    }
    // Signs in from the password window; true when the main menu came up.
    static bool signIn(ProgramFixture& f, const QString& password) {
        QWidget* p = f.windows().password;
        typeText(box(p, "txtPassword"), password);
        QTest::mouseClick(button(p, "cmdOK"), Qt::LeftButton);
        // Sign-in counts as successful only when the main menu window is the visible one; a
        // refused password leaves the password window showing.
        return f.visibleWindow() == f.windows().avvio;
    }

private slots:
    void windowLooksAsDesigned() {
        ProgramFixture f;
        QWidget* w = openChange(f);
        QVERIFY(w);
        // The title keeps its leading space.
        QCOMPARE(w->windowTitle(), QStringLiteral(" Cambia password"));
        QCOMPARE(w->size(), QSize(411, 418));
        // Fails if the close button or either the minimize or maximize hint is set, so the window
        // can be left only through its own buttons.
        QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        const std::pair<const char*, const char*> labels[] = {{"lblRigo05", "Vecchia password:"},
                                                              {"lblRigo06", "Nuova password:"},
                                                              {"lblRigo07", "Conferma nuova password:"}};
        for (const auto& [name, text] : labels)
            QCOMPARE(w->findChild<QLabel*>(QLatin1String(name))->text(), QString::fromUtf8(text));
        for (const char* name : {"txtPasswordOld", "txtPasswordNew", "txtConferma"})
            QCOMPARE(box(w, name)->echoMode(), QLineEdit::Password);
        QCOMPARE(button(w, "cmdEsci")->text(), QStringLiteral("Chiudi"));
        // With all three boxes empty, OK starts disabled.
        QVERIFY(!button(w, "cmdOK")->isEnabled());
        // Tab order runs from the confirmation to Chiudi, then to OK.
        QCOMPARE(box(w, "txtConferma")->nextInFocusChain(), button(w, "cmdEsci"));
        QCOMPARE(button(w, "cmdEsci")->nextInFocusChain(), button(w, "cmdOK"));
        // Focus may arrive after the window is shown, so the check retries until the old password
        // box has it.
        QTRY_VERIFY(box(w, "txtPasswordOld")->hasFocus());
    }

    // Each row gives the three typed values, the expected outcome and the plain password the store
    // must decode to afterwards.
    void change_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<Outcome>("outcome");
        // Rows show the stored form is trimmed and upper-cased: "  nuova pw " becomes "NUOVA PW",
        // while "città" becomes "CITTà", with the accented letter kept as typed.
        QTest::addColumn<QString>("stored"); // the plain password the store holds afterwards
        // The password the fixture's store holds before any change, in the stored upper-case form;
        // every failing row expects it unchanged.
        const QString installed = QStringLiteral("VARCODIPROVAOK");
        QTest::newRow("changed") << "varcodiprovaok"
                                 << "nuova"
                                 << "nuova" << Outcome::Changed << "NUOVA";
        // The old password is matched regardless of case.
        QTest::newRow("old in any case") << "VarCodiProvaOK"
                                         << "nuova"
                                         << "nuova" << Outcome::Changed << "NUOVA";
        // The new password is trimmed before it is compared with the confirmation: "  nuova pw "
        // matches "nuova pw".
        QTest::newRow("blanks trimmed") << "varcodiprovaok"
                                        << "  nuova pw "
                                        << "nuova pw" << Outcome::Changed << "NUOVA PW";
        QTest::newRow("accented kept") << "varcodiprovaok"
                                       << "città"
                                       << "città" << Outcome::Changed << "CITTà";
        // 255 characters is the longest accepted new password; the 256 row below is refused.
        QTest::newRow("255 characters") << "varcodiprovaok" << QString(255, QLatin1Char('a'))
                                        << QString(255, QLatin1Char('a')) << Outcome::Changed
                                        << QString(255, QLatin1Char('A'));
        QTest::newRow("old wrong") << "sbagliata"
                                   << "nuova"
                                   << "nuova" << Outcome::OldWrong << installed;
        // Unlike the old password, the confirmation must match the new password in case too.
        QTest::newRow("case counts in the confirmation") << "varcodiprovaok"
                                                         << "nuova"
                                                         << "NUOVA" << Outcome::Mismatch << installed;
        QTest::newRow("different") << "varcodiprovaok"
                                   << "nuova"
                                   << "nuovo" << Outcome::Mismatch << installed;
        QTest::newRow("256 characters") << "varcodiprovaok" << QString(256, QLatin1Char('a'))
                                        << QString(256, QLatin1Char('a')) << Outcome::Refused << installed;
        // A character outside Latin-1, such as the euro sign, makes the new password refused.
        QTest::newRow("beyond Latin-1") << "varcodiprovaok"
                                        << "euro€"
                                        << "euro€" << Outcome::Refused << installed;
    }

    void change() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(Outcome, outcome);
        QFETCH(QString, stored);
        ProgramFixture f;
        // Taken before the window opens, so the comparison below covers everything the attempt
        // could write.
        const QByteArray before = storeBytes(f);
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, oldPassword, newPassword, confirmation);
        // Every row fills all three boxes with non-blank text, so OK must be enabled before the
        // click.
        QVERIFY(button(w, "cmdOK")->isEnabled());
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);

        // Each outcome, success included, shows exactly one plain message.
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Plain);
        QString decoded;
        // Whatever the outcome, the store must still decode, and to the expected plain password.
        QVERIFY(Crypt::DecodeText(storedValue(f), decoded));
        QCOMPARE(decoded, stored);
        // On any failure the store file must not be rewritten at all, not even with the same
        // value.
        if (outcome != Outcome::Changed)
            QCOMPARE(storeBytes(f), before);
        // Whatever the outcome, no form of the password stays in the hidden label after the check.
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblMemory"))->text().isEmpty());

        switch (outcome) {
        case Outcome::Changed:
            QCOMPARE(f.messages.last().text, QStringLiteral("Modifica della password completata con successo."));
            // The stored text equals a fresh encoding of the expected password, so encoding the
            // same text twice gives the same result.
            QCOMPARE(storedValue(f), Crypt::EncodeText(stored));
            // After a change the program returns to the password window with an empty box, OK
            // disabled and focus in the box.
            QCOMPARE(f.visibleWindow(), f.windows().password);
            QVERIFY(box(f.windows().password, "txtPassword")->text().isEmpty());
            QVERIFY(!button(f.windows().password, "cmdOK")->isEnabled());
            QTRY_VERIFY(box(f.windows().password, "txtPassword")->hasFocus());
            return;
        case Outcome::OldWrong:
            QCOMPARE(f.messages.last().text, QStringLiteral("Attenzione: vecchia password errata."));
            // A wrong old password empties only the old box, keeps the other two and puts focus
            // back on it.
            QVERIFY(box(w, "txtPasswordOld")->text().isEmpty());
            QCOMPARE(box(w, "txtPasswordNew")->text(), newPassword);
            QCOMPARE(box(w, "txtConferma")->text(), confirmation);
            QTRY_VERIFY(box(w, "txtPasswordOld")->hasFocus());
            break;
        case Outcome::Mismatch:
        case Outcome::Refused:
            QCOMPARE(f.messages.last().text,
                     outcome == Outcome::Mismatch
                         ? QStringLiteral("Attenzione: la nuova password non è stata confermata correttamente. "
                                          "E' necessario reinserire entrambi i valori.")
                         : TfrmCambiaPassword::kNonAmmessa);
            // A mismatch or a refused new password keeps the old password but empties both new
            // boxes, with focus on the new one.
            QCOMPARE(box(w, "txtPasswordOld")->text(), oldPassword);
            QVERIFY(box(w, "txtPasswordNew")->text().isEmpty());
            QVERIFY(box(w, "txtConferma")->text().isEmpty());
            QTRY_VERIFY(box(w, "txtPasswordNew")->hasFocus());
            break;
        }
        // Every failing outcome stays on the change window, and OK is disabled because a box was
        // emptied.
        QCOMPARE(f.visibleWindow(), w);
        QVERIFY(!button(w, "cmdOK")->isEnabled());
    }

    // The new password is used by the same running program straight away, with no restart.
    void newPasswordTakesEffectAtOnce() {
        ProgramFixture f;
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("Rosa"), QStringLiteral("Rosa"));
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), f.windows().password);
        // The previous password is now refused with the ordinary sign-in warning.
        QVERIFY(!signIn(f, QStringLiteral("varcodiprovaok")));
        QCOMPARE(f.messages.last().text, QStringLiteral("Attenzione: password errata."));
        // Typed in lower case, "rosa" still signs in against the stored upper-case password, so
        // sign-in ignores case.
        QVERIFY(signIn(f, QStringLiteral("rosa")));
    }

    void unreadableStoreChangesNothing() {
        // The fixture is built with false, and the test writes the store itself.
        ProgramFixture f(false);
        // The store holds a value the program cannot decode.
        QVERIFY(writeFile(f.file(QStringLiteral("unins000.dll")), "[Accesso]\r\nValore=ZZ\r\n"));
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"));
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        // An undecodable store gives the change error, keeps all three boxes and leaves the stored
        // value as it was.
        QCOMPARE(f.messages.last().text, TfrmCambiaPassword::kErroreModifica);
        QCOMPARE(f.visibleWindow(), w);
        QCOMPARE(box(w, "txtPasswordOld")->text(), QStringLiteral("a"));
        QCOMPARE(box(w, "txtPasswordNew")->text(), QStringLiteral("b"));
        QCOMPARE(box(w, "txtConferma")->text(), QStringLiteral("b"));
        QCOMPARE(storedValue(f), QStringLiteral("ZZ"));
    }

    void missingStoreAllowsNoChange() {
        // With false and no store written, the installed password is answered as a wrong old
        // password, and no store file gets created.
        ProgramFixture f(false);
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("b"), QStringLiteral("b"));
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        QCOMPARE(f.messages.last().text, TfrmCambiaPassword::kVecchiaErrata);
        QVERIFY(!QFile::exists(f.file(QStringLiteral("unins000.dll"))));
    }

#ifdef Q_OS_UNIX
    // A write the file system refuses (here: a file-size limit, which binds root too) leaves the old
    // store and the window as they were.
    void failedWriteKeepsOldStore() {
        ProgramFixture f;
        const QByteArray before = storeBytes(f);
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("nuova"), QStringLiteral("nuova"));

        rlimit saved{};
        // The current limit is saved so it can be restored after the click.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tiny = saved;
        // An 8-byte size limit for files this process writes, too small for the store to be
        // rewritten.
        tiny.rlim_cur = 8;
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the test
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        QTest::mouseClick(button(w, "cmdOK"), Qt::LeftButton);
        // Limit and handler are restored right after the click, before any check that could end
        // the test early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text,
                 QStringLiteral("Attenzione: si è verificato un errore durante la procedura di modifica della "
                                "password. Si consiglia di reinstallare il software."));
        // The failed write must leave the old store bytes intact.
        QCOMPARE(storeBytes(f), before);
        QCOMPARE(f.visibleWindow(), w);
        // All three boxes keep what was typed, so the user can try again.
        QCOMPARE(box(w, "txtPasswordOld")->text(), QStringLiteral("varcodiprovaok"));
        QCOMPARE(box(w, "txtPasswordNew")->text(), QStringLiteral("nuova"));
        QCOMPARE(box(w, "txtConferma")->text(), QStringLiteral("nuova"));
    }
#endif

    void chiudiLeavesStoreAndEmptiesPasswordBox() {
        ProgramFixture f;
        const QByteArray before = storeBytes(f);
        QWidget* p = f.windows().password;
        f.start();
        // The password box is filled before the change window opens, to check that Chiudi empties
        // it.
        typeText(box(p, "txtPassword"), QStringLiteral("qualcosa"));
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("nuova"), QStringLiteral("nuova"));
        QTest::mouseClick(button(w, "cmdEsci"), Qt::LeftButton);
        // Chiudi shows no message and writes nothing.
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(storeBytes(f), before);
        QCOMPARE(f.visibleWindow(), p);
        QVERIFY(box(p, "txtPassword")->text().isEmpty());
        QVERIFY(p->findChild<QLabel*>(QStringLiteral("lblMemory"))->text().isEmpty());
        QVERIFY(!button(p, "cmdOK")->isEnabled());
        QTRY_VERIFY(box(p, "txtPassword")->hasFocus());

        // Opened again, the window starts empty.
        QTest::mouseClick(button(p, "btnCambiaPassword"), Qt::LeftButton);
        for (const char* name : {"txtPasswordOld", "txtPasswordNew", "txtConferma"})
            QVERIFY(box(w, name)->text().isEmpty());
        QVERIFY(!button(w, "cmdOK")->isEnabled());
    }

    // Closing the window, after a change or with "Chiudi", leaves none of the three passwords in its
    // boxes (or the hidden label) while it waits hidden for the next time.
    void closingEmptiesTheThreeBoxes_data() {
        // true closes the window with a successful change (OK), false with Chiudi.
        QTest::addColumn<bool>("change");
        QTest::newRow("after a change") << true;
        QTest::newRow("Chiudi") << false;
    }
    void closingEmptiesTheThreeBoxes() {
        QFETCH(bool, change);
        ProgramFixture f;
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("Segreta"), QStringLiteral("Segreta"));
        QTest::mouseClick(button(w, change ? "cmdOK" : "cmdEsci"), Qt::LeftButton);
        QCOMPARE(f.visibleWindow(), f.windows().password);
        // Only the successful change shows a message; Chiudi shows none.
        QCOMPARE(f.messages.count(), change ? 1 : 0);
        QVERIFY(!w->isVisible());
        for (const char* name : {"txtPasswordOld", "txtPasswordNew", "txtConferma"})
            QVERIFY2(box(w, name)->text().isEmpty(), name);
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblMemory"))->text().isEmpty());
        QVERIFY(box(f.windows().password, "txtPassword")->text().isEmpty());
    }

    void okNeedsAllThreeBoxes() {
        ProgramFixture f;
        QWidget* w = openChange(f);
        QVERIFY(w);
        QPushButton* ok = button(w, "cmdOK");
        QTest::keyClicks(box(w, "txtPasswordOld"), "a");
        QTest::keyClicks(box(w, "txtPasswordNew"), "b");
        // Blanks alone count as empty, so OK stays disabled with "  " in the confirmation.
        QTest::keyClicks(box(w, "txtConferma"), "  ");
        QVERIFY(!ok->isEnabled());
        // "  c" is no longer blank, so OK is enabled.
        QTest::keyClicks(box(w, "txtConferma"), "c");
        QVERIFY(ok->isEnabled());
        // Backspace leaves the blanks only, and OK is disabled again.
        QTest::keyClick(box(w, "txtConferma"), Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(box(w, "txtConferma"), "c");
        // Clearing a box from code, not by keys, also disables OK.
        box(w, "txtPasswordOld")->clear();
        QVERIFY(!ok->isEnabled());
    }

    void enterWalksTheBoxesAndNeverPressesOk() {
        ProgramFixture f;
        QWidget* w = openChange(f);
        QVERIFY(w);
        fill(w, QStringLiteral("varcodiprovaok"), QStringLiteral("nuova"), QStringLiteral("nuova"));
        // The fourth entry repeats the first: Return in the confirmation wraps focus back to the
        // old password box.
        const char* ring[] = {"txtPasswordOld", "txtPasswordNew", "txtConferma", "txtPasswordOld"};
        box(w, ring[0])->setFocus();
        QTRY_VERIFY(box(w, ring[0])->hasFocus());
        for (int i = 0; i < 3; ++i) {
            // Return moves focus to the next box even with all three boxes filled and OK enabled,
            // and never presses OK.
            QTest::keyClick(box(w, ring[i]), Qt::Key_Return);
            QTRY_VERIFY(box(w, ring[i + 1])->hasFocus());
            // Only the focused box shows its frame.
            for (const char* name : {"PasswordOld", "PasswordNew", "Conferma"}) {
                // Each box has a frame widget named "eff" plus the box's suffix.
                auto* frame = w->findChild<QWidget*>(QStringLiteral("eff") + QLatin1String(name));
                // The frame is visible only for the box that has just received focus; the
                // QByteArray compares by content with the ring entry.
                QCOMPARE(frame->isVisible(), QByteArray("txt") + name == ring[i + 1]);
            }
        }
        // No message means OK was never pressed during the walk.
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(f.visibleWindow(), w);
    }
};

QTEST_MAIN(TestCambiaPassword)
#include "tst_cambiapassword.moc"
