// The record sheet writer: the exact bytes of a sheet, the escapes and trims of values, characters
// outside the code page, and the choice of a sheet by the memory label word.
#include "core/rtfsheet.h"

#include <QTest>

// Each private slot runs as a separate QtTest case, and slots ending in _data feed rows to the
// slot of the same name; the class keeps no state between cases.
class TestRtfSheet : public QObject {
    Q_OBJECT
private slots:
    // Checks one whole author sheet byte for byte, so any change to the header, label markup or
    // value escaping shows up here.
    void exactBytesOfAuthorSheet() {
        // Values are given in field order: the seventh, QString(), is Opere, whose paragraph is
        // still written with nothing after the label.
        const QStringList values = {QStringLiteral("  Giovanni Verga "),
                                    QStringLiteral("Italiana"),
                                    QStringLiteral("Ottocento"),
                                    QStringLiteral("Verismo"),
                                    QStringLiteral("Romanzi, novelle"),
                                    QStringLiteral("Nato a Catania.\nMorto nel 1922."),
                                    QString(),
                                    QStringLiteral("{lotta} per \\ la vita"),
                                    QStringLiteral("I Malavoglia"),
                                    QStringLiteral("Perché è grande")};
        // The first field opens with \pard and no \b, because bold is still on from the title;
        // after the last value \b is turned back on before the closing \par }. Labels are written
        // with \'xx hex escapes, while accented letters in values come out as raw code page bytes.
        const QByteArray expected =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}"
            "{\\f1\\fnil Verdana;}}{\\colortbl ;\\red0\\green0\\blue0;}"
            "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs24 SCHEDA AUTORE\\f1\\fs16"
            "\\par \\fs24 ________________________________________________"
            "\\par"
            "\\par \\pard\\f0\\fs20 Nome:\\b0\\f1  \\f0 Giovanni Verga\\par"
            "\\par \\b Nazionalit\\'e0:\\b0\\f1  \\f0 Italiana\\par"
            "\\par \\b Periodo storico:\\b0\\f1  \\f0 Ottocento\\par"
            "\\par \\b Corrente letteraria:\\b0\\f1  \\f0 Verismo\\par"
            "\\par \\b Generi trattati:\\b0\\f1  \\f0 Romanzi, novelle\\par"
            "\\par \\b Biografia:\\b0\\f1  \\f0 Nato a Catania.\\line Morto nel 1922.\\par"
            "\\par \\b Opere:\\b0\\f1  \\f0 \\par"
            "\\par \\b Pensiero:\\b0\\f1  \\f0 \\{lotta\\} per \\\\ la vita\\par"
            "\\par \\b Capolavoro:\\b0\\f1  \\f0 I Malavoglia\\par"
            "\\par \\b Giudizio personale:\\b0\\f1  \\f0 Perch\xE9 \xE8 grande\\b\\par"
            "\\par }";
        QCOMPARE(rtf::sheet(kSchedaAutore, values), expected);
        // Pins the rule under the title at exactly 48 underscores.
        QCOMPARE(QByteArray(48, '_'), QByteArray("________________________________________________"));
    }

    // A new card with only its first field typed: every other field keeps its label paragraph.
    void emptyValuesKeepTheirParagraphs() {
        // Only one value is passed for a table with more fields; the missing ones are written the
        // same way as empty values.
        const QByteArray bytes = rtf::sheet(kSchedaTestata, {QStringLiteral("La Stampa")});
        QVERIFY(bytes.startsWith("{\\rtf1"));
        QVERIFY(bytes.contains("\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs24 SCHEDA TESTATA EDITORIALE\\f1\\fs16"));
        QVERIFY(bytes.contains("\\par \\pard\\f0\\fs20 Nome testata:\\b0\\f1  \\f0 La Stampa\\par"));
        // subspan(1) skips the first field, whose paragraph starts with \pard instead of \b.
        for (const SheetField& f : kSchedaTestata.fields.subspan(1))
            QVERIFY(bytes.contains(QByteArray("\\par \\b ") + f.label + "\\b0\\f1  \\f0 "));
        QVERIFY(bytes.endsWith("Telefono:\\b0\\f1  \\f0 \\b\\par\\par }"));
        // Value line breaks become \line, so the output holds no raw CR or LF.
        QVERIFY(!bytes.contains('\n') && !bytes.contains('\r'));
    }

    void values_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        // Blanks, tabs and CR LF are trimmed only at the ends; the double space inside the value
        // is kept.
        QTest::newRow("blanks at the ends") << QStringLiteral("  \t Rossi  Mario \r\n") << QByteArray("Rossi  Mario");
        QTest::newRow("braces") << QStringLiteral("a{b}c") << QByteArray("a\\{b\\}c");
        QTest::newRow("unbalanced brace") << QStringLiteral("{") << QByteArray("\\{");
        QTest::newRow("backslash and blank") << QStringLiteral("C:\\ dati") << QByteArray("C:\\\\ dati");
        // A typed control word becomes plain text because its backslash is doubled.
        QTest::newRow("control word typed") << QStringLiteral("\\par") << QByteArray("\\\\par");
        // A \r\n pair counts as one break, and a lone \r or \n each count as one break too.
        QTest::newRow("line breaks") << QStringLiteral("uno\ndue\r\ntre\rquattro")
                                     << QByteArray("uno\\line due\\line tre\\line quattro");
        QTest::newRow("empty line in a memo") << QStringLiteral("uno\n\ndue") << QByteArray("uno\\line \\line due");
        // Control words that replace characters are followed by a space delimiter, which RTF then
        // drops.
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
        // In code page 1252 the euro sign is byte 0x80.
        QTest::newRow("code page bytes") << QStringLiteral("è € ü") << QByteArray("\xE8 \x80 \xFC");
        QTest::newRow("outside code page") << QStringLiteral("Ātene") << QByteArray("\\u256?tene");
        QTest::newRow("ideograph") << QStringLiteral("中") << QByteArray("\\u20013?");
        // U+AC00 is 44032, above 32767, so it is written as 44032 - 65536 = -21504.
        QTest::newRow("above 32767") << QStringLiteral("가") << QByteArray("\\u-21504?");
        // U+1F600 is the UTF-16 pair D83D DE00: 55357 - 65536 = -10179 and 56832 - 65536 = -8704,
        // each with its own '?'.
        QTest::newRow("outside the plane") << QStringLiteral("\U0001F600") << QByteArray("\\u-10179?\\u-8704?");
    }
    void values() {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        QByteArray out;
        rtf::appendValue(out, value);
        QCOMPARE(out, written);
    }

    // The memory word is trimmed but compared case-sensitively; unknown or empty words give no
    // table.
    void sheetByMemory_data() {
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("file");
        QTest::newRow("autori") << QStringLiteral("autori") << QStringLiteral("Scheda_Autore.rtf");
        QTest::newRow("trimmed") << QStringLiteral(" bibliografie\t") << QStringLiteral("Scheda_Articolo.rtf");
        QTest::newRow("testate") << QStringLiteral("testate") << QStringLiteral("Scheda_Testata.rtf");
        QTest::newRow("case matters") << QStringLiteral("Autori") << QString();
        QTest::newRow("other role") << QStringLiteral("avvio") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void sheetByMemory() {
        QFETCH(QString, memory);
        QFETCH(QString, file);
        const SheetTable* t = sheetForMemory(memory);
        // A null table maps to an empty file name, which matches the rows that expect QString().
        QCOMPARE(t ? QString::fromLatin1(t->fileName) : QString(), file);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestRtfSheet)
#include "tst_rtfsheet.moc"
