// Windows-1252 conversion and the card field conversions.
#include "core/cardlayout.h"
#include "core/codepage.h"

#include <QLocale>
#include <QTest>

// Tests of the cp1252 conversions and of the card field helpers built on them; each data slot
// feeds the slot with the same name minus the _data suffix.
class TestCodepage : public QObject {
    Q_OBJECT
private slots:
    // Every one of the 256 bytes must become exactly one UTF-16 unit and come back as the same
    // byte. So the five bytes Windows-1252 leaves undefined need a code point too, and the table
    // below gives them their own value.
    void everyByteRoundTrips() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = cp1252::toUnicode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(cp1252::fromUnicode(text), all);
    }

    // Each row pairs a byte with the code point it must read as. The 0x80–0x9F rows are where
    // Windows-1252 differs from Latin-1, and 0xE8 stands for the upper half, where the byte and
    // the code point are equal.
    void highBytes_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("codepoint");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // An undefined byte maps to the code point of the same value, and fromUnicode must turn
        // that code point back into the byte.
        QTest::newRow("undefined 81") << 0x81 << 0x81;
        QTest::newRow("low quote") << 0x82 << 0x201A;
        QTest::newRow("ellipsis") << 0x85 << 0x2026;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("OE") << 0x8C << 0x0152;
        QTest::newRow("undefined 8D") << 0x8D << 0x8D;
        QTest::newRow("Z caron") << 0x8E << 0x017D;
        QTest::newRow("undefined 8F") << 0x8F << 0x8F;
        QTest::newRow("undefined 90") << 0x90 << 0x90;
        QTest::newRow("left single quote") << 0x91 << 0x2018;
        QTest::newRow("right double quote") << 0x94 << 0x201D;
        QTest::newRow("en dash") << 0x96 << 0x2013;
        QTest::newRow("em dash") << 0x97 << 0x2014;
        QTest::newRow("trade mark") << 0x99 << 0x2122;
        QTest::newRow("undefined 9D") << 0x9D << 0x9D;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("e grave") << 0xE8 << 0x00E8;
    }
    // Checks both directions for a single character: toChar on the byte, then fromUnicode on a
    // one-character string built from the code point.
    void highBytes() {
        QFETCH(int, byte);
        QFETCH(int, codepoint);
        QCOMPARE(int(cp1252::toChar(uchar(byte)).unicode()), codepoint);
        QCOMPARE(cp1252::fromUnicode(QString(QChar(char16_t(codepoint)))), QByteArray(1, char(byte)));
    }

    // A letter whose diacritic the page lacks loses the mark, and the fi ligature becomes its two
    // letters. Any other missing character becomes one '?', and characters the page has are kept
    // as their own byte.
    void substitutes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a macron") << QString::fromUtf8("Mā") << QByteArray("Ma");
        QTest::newRow("o double acute") << QString::fromUtf8("Erdős") << QByteArray("Erdos");
        QTest::newRow("c acute") << QString::fromUtf8("Ćosić") << QByteArray("Cosic");
        QTest::newRow("fi ligature") << QString::fromUtf8("ﬁne") << QByteArray("fine");
        QTest::newRow("greek alpha") << QString::fromUtf8("xαy") << QByteArray("x?y");
        QTest::newRow("chinese") << QString::fromUtf8("中") << QByteArray("?");
        // The emoji is two UTF-16 units (a surrogate pair) but still yields a single '?'.
        QTest::newRow("emoji, one character") << QString::fromUtf8("a😀b") << QByteArray("a?b");
        QTest::newRow("kept accents") << QString::fromUtf8("àèéìòù€") << QByteArray("\xE0\xE8\xE9\xEC\xF2\xF9\x80");
    }
    void substitutes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(cp1252::fromUnicode(text), bytes);
    }

    void independentOfLocale() {
        const QString text = QString::fromUtf8("perché € ’");
        const QByteArray before = cp1252::fromUnicode(text);
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        QCOMPARE(cp1252::fromUnicode(text), before);
        QCOMPARE(cp1252::toUnicode(before), text);
        // Sets the default back to the C locale so the slots that follow do not run under the
        // Japanese one.
        QLocale::setDefault(QLocale::c());
    }

    // Field conversions on a field of width 11 (DataPub of an article card).
    void fieldConversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("exactly W-1") << QStringLiteral("0123456789") << QStringLiteral("0123456789");
        // With width 11, one byte is kept for the terminating zero, so ten characters fit and the
        // eleventh is dropped.
        QTest::newRow("one more is cut") << QStringLiteral("0123456789X") << QStringLiteral("0123456789");
        // ŵ loses its accent and α becomes '?', as in the substitutes rows, so two bytes are
        // stored.
        QTest::newRow("outside the code page") << QString::fromUtf8("ŵα") << QStringLiteral("w?");
    }
    void fieldConversions() {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        const FieldSpec& field = kArticoloFields[1];
        QByteArray card = blankCard(kArticolo);
        // Filling the card with 0xAA shows any byte the write leaves alone. The zero must follow
        // the stored bytes directly, and the bytes just before and just after the field must still
        // be 0xAA.
        card.fill('\xAA');
        setFieldText(card, field, text);
        QCOMPARE(fieldText(card, field), readBack);
        // The stored length is the byte length of the read-back text, so for the empty row the
        // zero must be the field's first byte.
        QCOMPARE(card.at(field.offset + cp1252::fromUnicode(readBack).size()), '\0');
        // the neighbours are untouched
        QCOMPARE(card.at(field.offset - 1), '\xAA');
        QCOMPARE(card.at(field.offset + field.width), '\xAA');
    }

    // A field written raw to its full width with no zero byte is read up to the width, so
    // fieldText stops at the first zero or at the width, whichever comes first.
    void fieldWithoutZeroIsReadWhole() {
        QByteArray card = blankCard(kArticolo);
        const FieldSpec& field = kArticoloFields[1];
        card.replace(field.offset, field.width, QByteArray("ABCDEFGHIJK"));
        QCOMPARE(fieldText(card, field), QStringLiteral("ABCDEFGHIJK"));
    }

    void shorterTextOverLonger() {
        QByteArray card = blankCard(kAutore);
        const FieldSpec& field = kAutoreFields[0];
        // The longer text leaves bytes past the shorter one, so the second write must end its five
        // letters with a zero for reading to stop there; offset 10 lies beyond that zero.
        setFieldText(card, field, QStringLiteral("Alessandro Manzoni"));
        setFieldText(card, field, QStringLiteral("Dante"));
        QCOMPARE(fieldText(card, field), QStringLiteral("Dante"));
        // leftovers after the zero byte mean nothing, whoever wrote them
        card[field.offset + 10] = 'Z';
        QCOMPARE(fieldText(card, field), QStringLiteral("Dante"));
    }

    void memoLineBreaksAndCut() {
        const FieldSpec& memo = kArticoloFields[6];
        QVERIFY(memo.memo);
        QByteArray card = blankCard(kArticolo);
        // In a memo field a line break is stored as CR LF, so "uno\ndue" takes nine bytes with the
        // zero, and memoFromStored turns CR LF back into a single line break.
        setFieldText(card, memo, QStringLiteral("uno\ndue"));
        QCOMPARE(card.mid(memo.offset, 9), QByteArray("uno\r\ndue\0", 9));
        QCOMPARE(memoFromStored(fieldText(card, memo)), QStringLiteral("uno\ndue"));

        // 4999 letters then a line break: the cut at 5000 bytes must not keep half of the CR LF.
        const QString text = QString(4999, QLatin1Char('x')) + QStringLiteral("\nyy");
        // Stored as CR LF, the text would be 4999 + 2 + 2 = 5003 bytes. A plain cut at 5000 would
        // end on the CR, so the CR is dropped as well and 4999 characters remain.
        setFieldText(card, memo, text);
        const QString stored = fieldText(card, memo);
        QCOMPARE(stored.size(), 4999);
        QVERIFY(!stored.endsWith(QLatin1Char('\r')));

        // With no line breaks, the cut lands at exactly 5000 characters.
        setFieldText(card, memo, QString(6000, QLatin1Char('z')));
        QCOMPARE(fieldText(card, memo).size(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
