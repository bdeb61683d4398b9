// What a text takes in a card field and how much of a paste fits: the count the memos use to stop
// at the field's width (Windows-1252 bytes, a memo's line break as CR LF).
#include "core/cardlayout.h"

#include <QTest>

namespace {
// kMemo and kLine differ only in the last flag, the memo flag, so each row isolates what a memo
// changes in the count.
constexpr FieldSpec kMemo{"Testo", "txtTesto", 0, 11, true};
constexpr FieldSpec kLine{"Titolo", "txtTitolo", 0, 11, false};
} // namespace

class TestFieldFit : public QObject {
    Q_OBJECT
private slots:
    void bytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("memo");
        QTest::addColumn<int>("bytes");
        QTest::newRow("letters") << QStringLiteral("abc") << true << 3;
        QTest::newRow("accented") << QStringLiteral("\u00e8\u00e0") << true << 2;
        QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << true << 3;
        // In a memo a lone LF is stored as CR LF, so "a\nb" takes 4 bytes; an existing CR LF is
        // not doubled, and U+2029 is treated as a line break too.
        QTest::newRow("line break in a memo") << QStringLiteral("a\nb") << true << 4;
        QTest::newRow("CR LF in a memo") << QStringLiteral("a\r\nb") << true << 4;
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << true << 4;
        QTest::newRow("line break in a box") << QStringLiteral("a\nb") << false << 3;
        // The ligature is written as its two letters, so it takes 2 bytes; the emoji takes one
        // byte though it is two UTF-16 units.
        QTest::newRow("ligature written as its letters") << QStringLiteral("\ufb01") << true << 2;
        QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600") << true << 1;
    }
    void bytes() {
        QFETCH(QString, text);
        QFETCH(bool, memo);
        QFETCH(int, bytes);
        const FieldSpec& field = memo ? kMemo : kLine;
        QCOMPARE(fieldBytes(text, field), qsizetype(bytes));
        // What is counted is what the card keeps, whenever it fits.
        QByteArray card(field.width, 'x');
        // Since the card starts full of 'x', qstrnlen matches the count only if setFieldText ends
        // the text with a NUL or fills the width.
        setFieldText(card, field, text);
        QCOMPARE(qsizetype(qstrnlen(card.constData(), uint(field.width))), qsizetype(bytes));
    }

    void fitting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("fits"); // UTF-16 units
        QTest::newRow("all") << QStringLiteral("abc") << 3 << 3;
        QTest::newRow("cut") << QStringLiteral("abcdef") << 4 << 4;
        QTest::newRow("nothing") << QStringLiteral("abc") << 0 << 0;
        // Here a and b take 2 bytes and the break needs 2 more, 4 > 3, so only "ab" fits.
        QTest::newRow("line break needs two") << QStringLiteral("ab\ncd") << 3 << 2;
        // CR is never taken without its LF: one byte left over is not enough for the pair.
        QTest::newRow("CR LF kept whole") << QStringLiteral("ab\r\ncd") << 3 << 2;
        QTest::newRow("CR LF fits") << QStringLiteral("ab\r\ncd") << 4 << 4;
        // a takes 1 byte and the pair 1 more, 2 in all, so 3 units fit.
        QTest::newRow("surrogate pair kept whole") << QStringLiteral("a\U0001F600b") << 2 << 3;
        QTest::newRow("ligature needs two") << QStringLiteral("a\ufb01") << 2 << 1;
    }
    void fitting() {
        QFETCH(QString, text);
        QFETCH(int, budget);
        QFETCH(int, fits);
        QCOMPARE(fittingLength(text, budget, kMemo), qsizetype(fits));
        // Whatever length comes back, its prefix must stay within the budget.
        QVERIFY(fieldBytes(QStringView(text).left(fits), kMemo) <= budget);
    }
};

QTEST_MAIN(TestFieldFit)
#include "tst_fieldfit.moc"
