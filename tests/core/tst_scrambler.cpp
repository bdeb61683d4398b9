// The password store's scrambler.
#include "core/scrambler.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The decoded text, or "<not decoded>" (never a decoded password: it holds characters above 'Z').
QString decoded(const QString& hex) {
    // DecodeText reports success by its return value, and only then is the filled text used; a
    // failed decode yields the placeholder, which no expected plaintext in these rows equals.
    QString text;
    return Crypt::DecodeText(hex, text) ? text : QStringLiteral("<not decoded>");
}
} // namespace

// Each private slot is one Qt Test case run by the QTEST_GUILESS_MAIN entry point below;
// knownValues takes its rows from knownValues_data.
class TestScrambler : public QObject {
    Q_OBJECT
private slots:
    // Values worked out by hand from the algorithm (key 4857, multiplier 52845, increment 11719).
    void knownValues_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("hex");
        QTest::newRow("initial password")
            << QStringLiteral("VARCODIPROVAOK") << QStringLiteral("443572571E0AFC776DF7A10E5BD7");
        QTest::newRow("one letter") << QStringLiteral("A") << QStringLiteral("53");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("bytes 0 and 255, leading zero digit")
            << QString::fromLatin1("\x00\xFF", 2) << QStringLiteral("12DC");
        QTest::newRow("accented capitals") << QString::fromLatin1("\xC8\xC9") << QStringLiteral("DAA1");
    }
    void knownValues() {
        QFETCH(QString, plain);
        QFETCH(QString, hex);
        // Each row is checked three ways: encoding gives upper-case hex, and decoding accepts both
        // the upper- and the lower-case spelling of the same digits.
        QCOMPARE(Crypt::EncodeText(plain), hex);
        QCOMPARE(decoded(hex), plain);
        QCOMPARE(decoded(hex.toLower()), plain);
    }

    void roundTripsEveryByteValue() {
        // Characters are all below 256, so each is one byte; (i * 37 + length) % 256 varies the
        // values along the text, and 255 is the longest text fitsScrambler accepts.
        for (int length : {0, 1, 2, 254, 255}) {
            QString text;
            for (int i = 0; i < length; ++i)
                text.append(QChar(char16_t((i * 37 + length) % 256)));
            const QString hex = Crypt::EncodeText(text);
            // Each character becomes exactly two hex digits, so 255 characters give 510 digits.
            QCOMPARE(hex.size(), 2 * length);
            QVERIFY(!hex.contains(QRegularExpression(QStringLiteral("[^0-9A-F]"))));
            QCOMPARE(decoded(hex), text);
        }
        // Bytes 0 to 254 make 255 characters, the most that fit; dropping byte 0 and appending 255
        // gives a second text, so between them every byte value 0 to 255 is encoded.
        QString all;
        for (int b = 0; b < 255; ++b)
            all.append(QChar(char16_t(b)));
        QCOMPARE(decoded(Crypt::EncodeText(all)), all);
        all.remove(0, 1).append(QChar(char16_t(255)));
        QCOMPARE(decoded(Crypt::EncodeText(all)), all);
    }

    void oddLengthIgnoresLastDigit() {
        // The lone trailing F has no partner and is dropped; the 28 digits before it are the
        // initial password row.
        QCOMPARE(decoded(QStringLiteral("443572571E0AFC776DF7A10E5BD7F")), QStringLiteral("VARCODIPROVAOK"));
        // A single digit leaves no whole pair, so the decode succeeds with an empty text.
        QCOMPARE(decoded(QStringLiteral("5")), QString());
    }

    void nonHexPairFails() {
        // Each string has a pair with a non-hex character: G in the second pair, a blank in the
        // first, Z as the very last digit.
        for (const QString& hex :
             {QStringLiteral("44G5"), QStringLiteral("4 "), QStringLiteral("443572571E0AFC776DF7A10E5BDZ")}) {
            // Seeding the output with text shows that a failed decode clears it instead of leaving
            // what was there.
            QString text = QStringLiteral("earlier");
            QString error;
            QVERIFY(!Crypt::DecodeText(hex, text, &error));
            QVERIFY(text.isEmpty()); // nothing half decoded is handed back
            QVERIFY2(error.contains("hexadecimal"), qPrintable(error));
        }
    }

    void whatFitsTheScrambler() {
        QVERIFY(Crypt::fitsScrambler(QString(255, QChar(0xFF))));
        QVERIFY(!Crypt::fitsScrambler(QString(256, QLatin1Char('a'))));
        // è fits one byte, but the euro sign lies above U+00FF, so this short text is refused all
        // the same.
        QVERIFY(!Crypt::fitsScrambler(QString::fromUtf8("caffè€")));
    }
};

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
