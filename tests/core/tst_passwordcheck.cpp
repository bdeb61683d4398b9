// The one access password check of the windows and of foliarium-cli: the plain form (a-z upper-cased,
// then trimmed of the characters up to 32 and of nothing else), and a blank password that never
// opens the program, whatever the store holds.
#include "core/inistore.h"
#include "core/passwordcheck.h"
#include "core/scrambler.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the access password in three layers: the plain form of what is typed, its comparison with
// the decoded stored value, and the whole check read from a store file on disk.
class TestPasswordCheck : public QObject {
    Q_OBJECT
private slots:
    void plainForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plain");
        // Only ASCII a-z is upper-cased, so the accented letters stay as typed.
        QTest::newRow("a-z upper-cased, accented letters left") << QStringLiteral("abz èé") << QStringLiteral("ABZ èé");
        // The explicit length 12 keeps the final \x00 inside the string, so the NUL is trimmed
        // with the other codes up to 32, leaving "X Y".
        QTest::newRow("every code up to 32 trimmed at both ends")
            << QString::fromLatin1("\x01\t\n\r\x1f x y\x20\x0b\x00", 12) << QStringLiteral("X Y");
        QTest::newRow("inner blanks stay") << QStringLiteral("  a \t b  ") << QStringLiteral("A \t B");
        // Trimming stops at code 32, so Unicode spaces such as this one, and DEL (127) below,
        // survive and take part in the comparison.
        QTest::newRow("no-break space is not trimmed") << QStringLiteral("abc\u00a0") << QStringLiteral("ABC\u00a0");
        QTest::newRow("em space is not trimmed")
            << QStringLiteral("\u2003abc\u2003") << QStringLiteral("\u2003ABC\u2003");
        QTest::newRow("line separator, ideographic space are not trimmed")
            << QStringLiteral("\u2028x\u3000") << QStringLiteral("\u2028X\u3000");
        QTest::newRow("DEL is not trimmed") << QStringLiteral("x\x7f") << QStringLiteral("X\x7f");
    }
    void plainForm() {
        QFETCH(QString, typed);
        QFETCH(QString, plain);
        QCOMPARE(passwordcheck::plainForm(typed), plain);
    }

    // Both sides go through the same plain form, so blanks up to 32 around the stored value are
    // dropped too, as the second row shows.
    void matchesStored_data() {
        QTest::addColumn<QString>("stored"); // decoded
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << QStringLiteral("VARCODIPROVAOK") << QStringLiteral("varcodiprovaok") << true;
        QTest::newRow("blanks up to 32 around both")
            << QStringLiteral(" PW\t") << QStringLiteral("\r\npw \x01") << true;
        // The no-break space typed survives the plain form, so "PW" plus that space is not "PW"
        // and the check fails.
        QTest::newRow("trailing no-break space typed") << QStringLiteral("PW") << QStringLiteral("pw\u00a0") << false;
        QTest::newRow("leading em space typed") << QStringLiteral("PW") << QStringLiteral("\u2003pw") << false;
        QTest::newRow("no-break space kept on both sides")
            << QStringLiteral("PW\u00a0") << QStringLiteral("pw\u00a0") << true;
        // A password whose plain form is empty never matches, even against an empty or blank
        // store, so a blank password cannot open the program.
        QTest::newRow("empty typed, empty store") << QString() << QString() << false;
        QTest::newRow("blank typed, empty store") << QString() << QStringLiteral(" \t ") << false;
        QTest::newRow("blank typed, blank store") << QStringLiteral("  ") << QStringLiteral(" ") << false;
    }
    void matchesStored() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QCOMPARE(passwordcheck::matchesStored(stored, typed), match);
    }

    // The whole check as the password window and foliarium-cli make it, from the store on disk.
    void checkPassword_data() {
        QTest::addColumn<QByteArray>("store"); // file content; "-" for no file
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("verdict"); // 1 correct, 0 wrong, -1 store damaged
        // The store is an INI-style section with CRLF line ends, the password kept encoded by
        // Crypt::EncodeText; the right row types a leading blank and lower-case letters, which the
        // plain form removes.
        const QByteArray installed =
            "[Accesso]\r\nValore=" + Crypt::EncodeText(QStringLiteral("VARCODIPROVAOK")).toLatin1() + "\r\n";
        const int correct = 1;
        const int wrong = 0;
        QTest::newRow("installed, right") << installed << QStringLiteral(" VarCodiProvaOk") << correct;
        QTest::newRow("installed, empty typed") << installed << QString() << wrong;
        // A missing store or section is readable (verdict 0, not -1): the check still runs and an
        // empty password is refused.
        QTest::newRow("no store, empty typed") << QByteArray("-") << QString() << wrong;
        QTest::newRow("no store, blank typed") << QByteArray("-") << QStringLiteral("  ") << wrong;
        QTest::newRow("no section, empty typed") << QByteArray("[Altro]\r\nValore=41\r\n") << QString() << wrong;
        QTest::newRow("empty value, empty typed") << QByteArray("[Accesso]\r\nValore=\r\n") << QString() << wrong;
        QTest::newRow("value of blanks, blank typed")
            << "[Accesso]\r\nValore=" + Crypt::EncodeText(QStringLiteral("   ")).toLatin1() + "\r\n"
            << QStringLiteral(" ") << wrong;
        // A value that cannot be decoded makes the store unreadable, and the error must name the
        // file.
        QTest::newRow("not hexadecimal") << QByteArray("[Accesso]\r\nValore=ZZ\r\n") << QStringLiteral("x") << -1;
    }
    void checkPassword() {
        QFETCH(QByteArray, store);
        QFETCH(QString, typed);
        QFETCH(int, verdict);
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(passwordcheck::kStoreFile));
        if (store != "-")
            QVERIFY(writeFile(path, store));
        // Starting from true means a verdict of 0 shows checkPassword really wrote false.
        bool correct = true;
        QString error;
        const bool readable = passwordcheck::checkPassword(path, typed, &correct, &error);
        // An unreadable store gives -1 whatever correct holds; otherwise correct gives 1 or 0.
        QCOMPARE(readable ? int(correct) : -1, verdict);
        if (!readable)
            QVERIFY2(error.contains(path), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestPasswordCheck)
#include "tst_passwordcheck.moc"
