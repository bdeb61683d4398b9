// The workbook writer: the exact bytes of a small workbook, the escapes and trims of cell texts, the
// block writing of a large one, failures that leave the previous file, and the export of an archive.
#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/exporttable.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "core/workbook.h"
#include "support/cards.h"
#include "support/testfiles.h"
#include "support/workbookrows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the bytes that appendCellText writes for one text on its own, without the surrounding td
// tags.
QByteArray cell(const QString& text) {
    QByteArray out;
    workbook::appendCellText(out, text);
    return out;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    // Injected faults are process-wide, so clearing them after every test keeps a failure between
    // injectFaults and clearFaults from breaking later writes.
    void cleanup() { io::clearFaults(); }

    void exactBytesOfSmallWorkbook() {
        const workbook::Column columns[] = {{QStringLiteral("Nome autore"), 250}, {QStringLiteral("Nazionalità"), 200}};
        const std::vector<QStringList> rows = {{QStringLiteral("  Dante "), QStringLiteral("Italiana")},
                                               {QString(), QStringLiteral("Français")}};
        // The whole file is one line. Header cells carry bold and a width; data cells carry left
        // alignment and the sdnum attribute. Surrounding blanks are trimmed, an empty QString
        // gives an empty cell, and non-ASCII characters become single code-page bytes. "Fran\xE7"
        // is split from "ais" because C++ would otherwise read the following "a" as one more hex
        // digit of the escape.
        const QByteArray expected =
            "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns=\"http://www.w3.org/TR/REC-html40\">"
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
            "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
            "<x:Name>Riepilogo Autori</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane>"
            "<x:Number>1</x:Number><x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes>"
            "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>False</x:ProtectObjects>"
            "<x:ProtectScenarios>False</x:ProtectScenarios></x:WorksheetOptions></x:ExcelWorksheet>"
            "</x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]--></head><body><table x:str>"
            "<tr><td style=\"text-align: left; font-weight: bold;\" width=250>Nome autore</td>"
            "<td style=\"text-align: left; font-weight: bold;\" width=200>Nazionalit\xE0</td></tr>"
            "<tr><td style=\"text-align: left;\" sdnum=\"1040;0;@\">Dante</td>"
            "<td style=\"text-align: left;\" sdnum=\"1040;0;@\">Italiana</td></tr>"
            "<tr><td style=\"text-align: left;\" sdnum=\"1040;0;@\"></td>"
            "<td style=\"text-align: left;\" sdnum=\"1040;0;@\">Fran\xE7"
            "ais</td></tr>"
            "</table></body></html>";
        const QByteArray bytes = workbook::document(u"Riepilogo Autori", columns, rows);
        QCOMPARE(bytes, expected);
    }

    void cellTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QStringLiteral("Corriere della Sera") << QByteArray("Corriere della Sera");
        // The characters & < > and the double quote become entities. A typed "&amp;" is escaped
        // again, since the text is never taken as markup.
        QTest::newRow("markup") << QStringLiteral("Corriere & <Sera>") << QByteArray("Corriere &amp; &lt;Sera&gt;");
        QTest::newRow("closing cell") << QStringLiteral("a</td>b") << QByteArray("a&lt;/td&gt;b");
        QTest::newRow("quote") << QStringLiteral("detto \"il Vate\"") << QByteArray("detto &quot;il Vate&quot;");
        QTest::newRow("entity typed") << QStringLiteral("&amp;") << QByteArray("&amp;amp;");
        // Whitespace and control characters such as \x1F are trimmed at both ends only. An inner
        // CR LF becomes the references 13 and 10, so the file never holds a raw line break.
        QTest::newRow("trimmed both ends") << QStringLiteral(" \t\r\n Verga \x1F ") << QByteArray("Verga");
        QTest::newRow("inner blanks stay") << QStringLiteral(" a  b ") << QByteArray("a  b");
        QTest::newRow("inner line break") << QStringLiteral("uno\r\ndue") << QByteArray("uno&#13;&#10;due");
        QTest::newRow("accents") << QStringLiteral("Perché è così") << QByteArray("Perch\xE9 \xE8 cos\xEC");
        QTest::newRow("euro and quotes") << QStringLiteral("€ “x” – …") << QByteArray("\x80 \x93x\x94 \x96 \x85");
        // A character missing from the code page is written as a decimal reference to its code
        // point: U+0100 gives 256, and the surrogate pair for U+1F600 gives one reference, 128512,
        // not two.
        QTest::newRow("outside code page") << QStringLiteral("Ātene") << QByteArray("&#256;tene");
        QTest::newRow("outside the plane") << QStringLiteral("x\U0001F600y") << QByteArray("x&#128512;y");
        QTest::newRow("digits") << QStringLiteral("007") << QByteArray("007");
        QTest::newRow("only blanks") << QStringLiteral("   ") << QByteArray();
    }
    // Checks the text path against the expected bytes, then the byte path for every text the code
    // page can hold, since the two must agree.
    void cellTexts() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QCOMPARE(cell(text), written);
        // A field kept as Windows-1252 bytes is written the same way.
        if (cp1252::canEncode(text)) {
            QByteArray fromBytes;
            workbook::appendCellBytes(fromBytes, cp1252::fromUnicode(text));
            QCOMPARE(fromBytes, written);
        }
    }

    // Every byte value, alone and between letters: the byte path and the text path agree.
    void bytePathAgreesWithTextPath() {
        // Starts at 1, so byte 0 is not tried. Each byte appears in the middle, where it is kept,
        // and at the end, where trimming may apply; a failure reports the byte's number.
        for (int b = 1; b < 256; ++b) {
            const QByteArray bytes = QByteArray("a") + char(b) + "b" + char(b);
            QByteArray fromBytes, fromText;
            workbook::appendCellBytes(fromBytes, bytes);
            workbook::appendCellText(fromText, cp1252::toUnicode(bytes));
            QVERIFY2(fromBytes == fromText, qPrintable(QString::number(b)));
        }
    }

    // The worksheet name and the headers go through the same escapes.
    void namesAndHeadersEscaped() {
        const workbook::Column columns[] = {{QStringLiteral("A&B"), 10}};
        // head returns the document up to and including the header row.
        const QByteArray head = workbook::head(u"Fogli <1>", columns);
        QVERIFY(head.contains("<x:Name>Fogli &lt;1&gt;</x:Name>"));
        QVERIFY(head.endsWith("width=10>A&amp;B</td></tr>"));
    }

    // A workbook of several megabytes goes out in blocks and arrives whole, byte for byte.
    void largeWorkbookWrittenWhole() {
        QTemporaryDir dir;
        const workbook::Column columns[] = {{QStringLiteral("Uno"), 100}, {QStringLiteral("Due"), 100}};
        std::vector<QStringList> rows;
        // 40000 rows of about 80 bytes each make more than 3 MiB, so the write has to go out in
        // several blocks.
        for (int i = 0; i < 40000; ++i)
            rows.push_back({QStringLiteral("riga %1 & più").arg(i), QString(40, QLatin1Char('x'))});
        const QString path = dir.filePath(QStringLiteral("Autori.xls"));
        QVERIFY(writeFile(path, "old"));
        QString error;
        // The writer asks for each row by index through the callback, which fills the cell list;
        // the existing "old" file is replaced.
        QVERIFY(workbook::writeFile(
            path, u"Foglio", columns, qint64(rows.size()), [&](qint64 r, QStringList& c) { c = rows[size_t(r)]; },
            &error));
        const QByteArray expected = workbook::document(u"Foglio", columns, rows);
        QVERIFY(expected.size() > 3 * (1 << 20));
        QCOMPARE(readFile(path), expected);
        QVERIFY(!expected.contains('\n') && !expected.contains('\r'));
        // Only the target is left in the folder, so no temporary file remains after the write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
    }

    void failedWriteLeavesOldFile_data() {
        QTest::addColumn<bool>("folderInPlace");
        QTest::addColumn<qint64>("bytesAllowed");
        QTest::addColumn<bool>("failFlush");
        QTest::newRow("folder in the target's place") << true << qint64(-1) << false;
        QTest::newRow("cut short at the start") << false << qint64(0) << false;
        // With 100000 rows of roughly 60 bytes, the document runs past 1 MiB (1048576 bytes), so
        // this cut falls partway through the write.
        QTest::newRow("cut short after a block") << false << qint64(1 << 20) << false;
        QTest::newRow("failing flush") << false << qint64(-1) << true;
    }
    void failedWriteLeavesOldFile() {
        QFETCH(bool, folderInPlace);
        QFETCH(qint64, bytesAllowed);
        QFETCH(bool, failFlush);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Testate.xls"));
        if (folderInPlace)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Testate.xls")));
        else
            QVERIFY(writeFile(path, "previous workbook"));
        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        plan.failFlush = failFlush;
        io::injectFaults(plan);
        const workbook::Column columns[] = {{QStringLiteral("Uno"), 100}};
        QString error;
        // Each row's callback writes into c[0], the single column.
        const bool ok = workbook::writeFile(
            path, u"Foglio", columns, 100000, [](qint64 r, QStringList& c) { c[0] = QString::number(r); }, &error);
        // Faults are cleared before the checks, so the readFile calls below are not affected by
        // the plan.
        io::clearFaults();
        QVERIFY(!ok);
        QVERIFY(error.contains(QStringLiteral("Testate.xls")));
        if (folderInPlace)
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readFile(path), QByteArray("previous workbook"));
        // entryList counts files only. A folder standing in the target's place leaves 0 files,
        // otherwise only the previous file remains, and in neither case is a temporary file left
        // over.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), folderInPlace ? 0 : 1);
    }

    // An archive straight to its workbook: fields up to their zero byte (or their whole width),
    // trimmed, only the exported ones, in the table's order.
    void archiveExported() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Autori.pro"));
        const QByteArray fullWidth(50, 'W');
        // The field that goes to the Nazionalità column is 22 bytes with a zero byte after its
        // text, and only the part before it is exported. The Biografia field is not exported at
        // all, and the Giudizio field must come out escaped.
        QByteArray cards = testcards::rawCard(kAutore, {{"Autore", QByteArray("  Dante Alighieri  ")},
                                                        {"Nazione", QByteArray("Italiana\0vecchio testo", 22)},
                                                        {"Biografia", QByteArray("mai esportata")},
                                                        {"Giudizio", QByteArray("Sommo & <poeta>")}});
        cards += testcards::rawCard(kAutore,
                                    {{"Autore", fullWidth + QByteArray("X")}}); // 51 bytes: the field with no zero byte
        QVERIFY(writeFile(archive, cards));
        const QString out = dir.filePath(QStringLiteral("Autori.xls"));
        QString error;
        QVERIFY2(exportArchive(archive, kExpAutori, out, &error), qPrintable(error));
        const QString dataCell = QStringLiteral("<td style=\"text-align: left;\" sdnum=\"1040;0;@\">%1</td>");
        // Builds the expected row as text, which is then converted to code-page bytes for
        // comparison with the file.
        auto row = [&](const QStringList& cells) {
            QString r = QStringLiteral("<tr>");
            for (const QString& c : cells)
                r += dataCell.arg(c);
            return r + QStringLiteral("</tr>");
        };
        const QByteArray expectedRows =
            cp1252::fromUnicode(row({QStringLiteral("Dante Alighieri"),
                                     QStringLiteral("Italiana"),
                                     {},
                                     {},
                                     {},
                                     {},
                                     QStringLiteral("Sommo &amp; &lt;poeta&gt;")}) +
                                row({QString::fromLatin1(fullWidth + "X"), {}, {}, {}, {}, {}, {}}));
        const QByteArray bytes = readFile(out);
        QVERIFY(bytes.contains("<x:Name>Riepilogo Autori</x:Name>"));
        QVERIFY(bytes.contains("width=250>Nazionalit\xE0</td>"));
        QVERIFY(bytes.endsWith(expectedRows + "</table></body></html>"));
        QVERIFY(!bytes.contains("mai esportata") && !bytes.contains("vecchio"));
        // One header row plus one row per card.
        QCOMPARE(bytes.count("<tr>"), 3);
    }

    // Each of the three archives straight to its workbook, field by field: every field of the card holds
    // its own name, so a column that reads another field, or a field that is not exported, shows.
    void everyTableColumnByColumn_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("exported");
        QTest::newRow("autori") << "autori" << QStringList{"Autore", "Nazione",    "Periodo", "Corrente",
                                                           "Generi", "Capolavoro", "Giudizio"};
        QTest::newRow("testate") << "testate"
                                 << QStringList{"Testata",  "Tipologia", "Periodicita", "Casa",    "Direttore",
                                                "Tiratura", "Email",     "Sito",        "Telefono"};
        QTest::newRow("bibliografie") << "bibliografie"
                                      << QStringList{"Titolo",     "DataPub", "Genere",      "Autore", "Testata",
                                                     "NumTestata", "Sintesi", "Valutazione", "Sito",   "Note"};
    }
    void everyTableColumnByColumn() {
        QFETCH(QString, table);
        QFETCH(QStringList, exported);
        const ExportTable& export_ = table == QLatin1String("autori")    ? kExpAutori
                                     : table == QLatin1String("testate") ? kExpTestate
                                                                         : kExpBibliografie;
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("archivio"));
        QByteArray cards;
        // Two cards whose every field holds its own name and the card's number. A column that
        // reads the wrong field, or shows a field that should not be exported, then breaks the
        // comparison.
        for (int n = 1; n <= 2; ++n) {
            testcards::RawFieldList fields;
            for (const FieldSpec& f : export_.layout->fields)
                fields.append({QString::fromLatin1(f.name), QByteArray(f.name) + ' ' + QByteArray::number(n)});
            cards += testcards::rawCard(*export_.layout, fields);
        }
        QVERIFY(writeFile(archive, cards));
        const QString out = dir.filePath(QStringLiteral("Esportato.xls"));
        QString error;
        QVERIFY2(exportArchive(archive, export_, out, &error), qPrintable(error));
        QList<QStringList> expected;
        for (int n = 1; n <= 2; ++n) {
            QStringList row;
            for (const QString& name : exported)
                row.append(name + QLatin1Char(' ') + QString::number(n));
            expected.append(row);
        }
        // workbookRows reads the cell texts back out of the file's bytes, in the export table's
        // column order.
        QCOMPARE(workbookRows(readFile(out)), expected);
    }

    // A missing archive is created empty, and its workbook holds the grid's empty rows under the
    // table's headers.
    void emptyArchiveGivesEmptyRows_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("aHeader");
        QTest::newRow("autori") << "autori" << 7 << QByteArray("width=250>Nazionalit\xE0</td>");
        QTest::newRow("testate") << "testate" << 9 << QByteArray("width=250>Tiratura:</td>");
        QTest::newRow("bibliografie") << "bibliografie" << 10 << QByteArray("width=150>Data pubblicazione</td>");
    }
    void emptyArchiveGivesEmptyRows() {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QByteArray, aHeader);
        const ExportTable& export_ = table == QLatin1String("autori")    ? kExpAutori
                                     : table == QLatin1String("testate") ? kExpTestate
                                                                         : kExpBibliografie;
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("archivio")); // missing: created empty
        const QString out = dir.filePath(QStringLiteral("Esportato.xls"));
        // No error pointer is passed; the export must also work without one.
        QVERIFY(exportArchive(archive, export_, out));
        QVERIFY(QFileInfo::exists(archive));
        const QByteArray bytes = readFile(out);
        // A missing archive gives the header row plus kEmptyGridRows empty rows, with every data
        // cell written empty.
        QCOMPARE(bytes.count("<tr>"), 1 + kEmptyGridRows);
        QCOMPARE(bytes.count("sdnum=\"1040;0;@\"></td>"), kEmptyGridRows * columns);
        QCOMPARE(workbookRows(bytes), QList<QStringList>(kEmptyGridRows, QStringList(columns)));
        QVERIFY(bytes.contains(aHeader));
    }

    void unreadableArchiveWritesNothing() {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("2020.art"));
        // A folder in the archive's place cannot be read, so the export fails with a message and
        // no workbook file is created.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2020.art")));
        const QString out = dir.filePath(QStringLiteral("Articoli.xls"));
        QString error;
        QVERIFY(!exportArchive(archive, kExpBibliografie, out, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(out));
    }
};

// Runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
