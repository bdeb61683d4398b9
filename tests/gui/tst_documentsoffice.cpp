// The workbook and the record sheet as LibreOffice reads them: values that mean something in HTML or
// RTF (&, <, >, ", braces, backslashes), the euro and accented letters, a two-line memo, a field at its
// full width, blanks around values, digits that look like numbers and dates, and a cell typed into
// the grid all come back exactly as the card holds them. soffice must be installed: without it, or
// when it cannot convert, the test fails.
#include "editorhelpers.h"
#include "support/office.h"

#include "documents/crearrtf.h"
#include "documents/exportwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace editortest;

namespace {

// RFC 4180 rows: fields separated by commas, quoted when they hold commas, quotes or line breaks.
QList<QStringList> parseCsv(const QString& text) {
    // State of the scan: row collects cells, field collects characters, and quoted is true between
    // an opening and a closing quote.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and the second one is
            // skipped. For example, "a""b" gives a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // A lone quote ends the quoting. Characters after it still join the same field
                // until a comma or newline.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // Outside quotes, a quote starts quoting and is not itself kept.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // A last row without a trailing newline is still kept. Text ending in a newline adds no empty
    // row, and empty text gives no rows.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

using testcards::rawCard;

} // namespace

class TestDocumentsOffice : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void readBackByLibreOffice() {
        // The workbook: two author cards with hostile values, and two cells typed into the grid.
        const QByteArray fullName = QByteArray("Nome lungo") + QByteArray(40, 'x') + "Z"; // 51 bytes, no zero
        // The first card holds markup characters, blanks around braces and a backslash, non-ASCII
        // bytes, and digits that could pass for a phone number or a zero-padded number. The second
        // card adds a field holding an embedded NUL, a date-like value, a decimal comma and a
        // formula-like value, all of which must come back as plain text.
        QVERIFY(
            writeFile(fixture->file("Autori.pro"), rawCard(kAutore, {{"Autore", "Corriere & <Sera>"},
                                                                     {"Nazione", "a</td>b \"q\""},
                                                                     {"Periodo", "  {graffe} \\ back  "},
                                                                     {"Corrente", "\x80 \xE0\xE8\xE9\xF2"},
                                                                     {"Generi", "0612345678"},
                                                                     {"Capolavoro", "007"},
                                                                     {"Giudizio", "vecchio giudizio"}}) +
                                                       rawCard(kAutore, {{"Autore", fullName},
                                                                         {"Nazione", QByteArray("Italiana\0resto", 14)},
                                                                         {"Periodo", "1/2/2020"},
                                                                         {"Corrente", "3,5"},
                                                                         {"Generi", "=1+1"}})));
        {
            // The inner block destroys the export window before the checks that follow.
            std::unique_ptr<ExportWindow> w(createExportWindow(qobject_cast<RecordEditor*>(longLived().autori)));
            w->show();
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            auto* grid = w->findChild<QTableView*>(QStringLiteral("grdRecords"));
            // A click selects the cell and a double-click opens its editor, which must be the
            // focused QLineEdit. The text is cleared and retyped, and Return commits it. Grid
            // columns sit one to the right of the CSV's: grid column 7 lands in "Giudizio
            // personale" and column 2 in "Nazionalità".
            auto typeCell = [&](int row, int column, const QString& text) {
                const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(editor);
                editor->clear();
                typeText(editor, text);
                QTest::keyClick(editor, Qt::Key_Return);
            };
            typeCell(0, 7, QStringLiteral("  Modificato & <b>  "));
            typeCell(1, 2, QStringLiteral("Ātene"));
            // The export writes Autori.xls into the fixture folder, which is converted below.
            QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("cmdEsporta")), Qt::LeftButton);
        }
        QCOMPARE(fixture->messages.last().text, ExportWindow::kDone);

        // The sheets: unsaved cards typed into the editors.
        auto writeSheet = [&](QWidget* editor, const QString& memory,
                              std::initializer_list<std::pair<const char*, QString>> typed) {
            // Each sheet comes from a new, unsaved card. Only line edits are cleared before
            // typing; memo fields are typed into as they are.
            click(editor, "cmdNuovo");
            for (const auto& [name, value] : typed) {
                if (auto* line = editor->findChild<QLineEdit*>(QLatin1String(name)))
                    line->clear();
                typeInto(editor, QLatin1String(name), value);
            }
            // The dialog is shown without modality so the test can click "btnStampa" itself, and
            // kDone confirms that the sheet was written.
            TfrmCreaRTF dialog(editor);
            dialog.setMemory(memory);
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnStampa")), Qt::LeftButton);
            QCOMPARE(fixture->messages.last().text, TfrmCreaRTF::kDone);
        };
        QVERIFY(enter(longLived().autori));
        writeSheet(longLived().autori, QStringLiteral("autori"),
                   {{"txtAutore", QStringLiteral("  Corriere & <Sera> {x}  ")},
                    {"txtNazione", QStringLiteral("C:\\ dati \\par")},
                    {"txtBiografia", QStringLiteral("prima riga {\nseconda riga }")},
                    {"txtOpere", QStringLiteral("{")},
                    {"txtPensiero", QStringLiteral("}")},
                    {"txtCapolavoro", QStringLiteral("Ātene")},
                    {"txtGiudizio", QStringLiteral("€ àèéò 007")}});
        QVERIFY(enter(longLived().testate));
        writeSheet(longLived().testate, QStringLiteral("testate"),
                   {{"txtTestata", QStringLiteral(" {La} \\Stampa ")},
                    {"txtCollaboratori", QStringLiteral("Rossi\nBianchi {")},
                    {"txtSito", QStringLiteral("www.lastampa.it")},
                    {"txtTelefono", QStringLiteral("0612345678")}});
        QVERIFY(enterYear(QStringLiteral("2024")));
        writeSheet(longLived().bibliografie, QStringLiteral("bibliografie"),
                   {{"txtTitolo", QStringLiteral("Titolo } presto")},
                    {"txtTesto", QStringLiteral("uno\n\ndue \\ tre")},
                    {"txtSito", QStringLiteral("https://a.it/x?a=1&b=2")},
                    {"txtNote", QStringLiteral("}{")}});

        // The output and LibreOffice profile folders live under a temporary directory that is
        // removed at the end of the test. convertWithOffice returns an empty string on success, or
        // the problem, which QVERIFY2 prints.
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out"));
        const QString profile = work.filePath(QStringLiteral("profile"));
        QString problem = convertWithOffice({fixture->file("Autori.xls")},
                                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QString(), out, profile);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // All three RTF sheets are converted to UTF-8 text through the RTF import filter in one
        // call.
        problem = convertWithOffice({fixture->file("Scheda_Autore.rtf"), fixture->file("Scheda_Testata.rtf"),
                           fixture->file("Scheda_Articolo.rtf")},
                          QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("Rich Text Format"), out, profile);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QFile csv(out + QStringLiteral("/Autori.csv"));
        QVERIFY2(csv.open(QIODevice::ReadOnly), "LibreOffice could not read the workbook");
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.readAll()));
        // A header row and then one row per card. The typed cells replace "vecchio giudizio" and
        // the NUL-bearing field. Outer blanks are expected to be gone, and the second card's
        // missing Capolavoro and Giudizio still appear as empty cells, so every row has seven.
        const QList<QStringList> expected = {
            {"Nome autore", "Nazionalità", "Periodo storico", "Corrente letteraria", "Generi trattati", "Capolavoro",
             "Giudizio personale"},
            {"Corriere & <Sera>", "a</td>b \"q\"", "{graffe} \\ back", "€ àèéò", "0612345678", "007",
             "Modificato & <b>"},
            {QString::fromLatin1(fullName), "Ātene", "1/2/2020", "3,5", "=1+1", "", ""}};
        QCOMPARE(rows, expected);

        // The lines of a sheet as LibreOffice reads it, without empty lines and trailing blanks.
        auto sheetLines = [&](const char* name) {
            QFile txt(out + QLatin1Char('/') + QLatin1String(name));
            QStringList lines;
            if (!txt.open(QIODevice::ReadOnly))
                return QStringList{QStringLiteral("LibreOffice could not read %1").arg(QLatin1String(name))};
            for (QString line : QString::fromUtf8(txt.readAll()).split(QLatin1Char('\n'))) {
                // Removes any byte-order mark, then trims trailing blanks and skips empty lines.
                // Leading blanks are kept.
                line.remove(QChar(0xFEFF));
                while (!line.isEmpty() && line.back().isSpace())
                    line.chop(1);
                if (!line.isEmpty())
                    lines.append(line);
            }
            return lines;
        };
        // The line of 48 underscores expected under each sheet's title.
        const QString rule(48, QLatin1Char('_'));
        // Braces, backslashes and a typed "\par" must appear literally. The memo's line break
        // splits it over two lines, and an empty field leaves its label ending in ":" once
        // trailing blanks are trimmed.
        QCOMPARE(sheetLines("Scheda_Autore.txt"),
                 (QStringList{"SCHEDA AUTORE", rule, "Nome: Corriere & <Sera> {x}", "Nazionalità: C:\\ dati \\par",
                              "Periodo storico:", "Corrente letteraria:", "Generi trattati:", "Biografia: prima riga {",
                              "seconda riga }", "Opere: {", "Pensiero: }", "Capolavoro: Ātene",
                              "Giudizio personale: € àèéò 007"}));
        QCOMPARE(sheetLines("Scheda_Testata.txt"),
                 (QStringList{"SCHEDA TESTATA EDITORIALE", rule, "Nome testata: {La} \\Stampa",
                              "Tipologia:", "Cadenza pubblicazione:", "Casa editrice:", "Direttore responsabile:",
                              "Tiratura:", "Collaboratori: Rossi", "Bianchi {",
                              "Indirizzo e-mail:", "Sito Internet: www.lastampa.it", "Telefono: 0612345678"}));
        QCOMPARE(sheetLines("Scheda_Articolo.txt"),
                 (QStringList{"SCHEDA ARTICOLO", rule, "Titolo articolo: Titolo } presto", "Data pubblicazione:",
                              "Genere:", "Nome autore:", "Nome testata:", "Numero testata:", "Testo articolo: uno",
                              "due \\ tre", "Sintesi:", "Valutazione:", "Link: https://a.it/x?a=1&b=2", "Note: }{"}));
    }
};

QTEST_MAIN(TestDocumentsOffice)
#include "tst_documentsoffice.moc"
