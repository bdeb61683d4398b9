// The workbook export windows at work: opened from each editor, the grid filled from the archive,
// cells typed into, the two questions, the workbook written (or not) and the failures that leave the
// previous file, the hints of the status line and a fresh window at each opening.
#include "support/cards.h"
#include "support/testfiles.h"
#include "support/testsupport.h"
#include "support/workbookrows.h"

#include "archive/recordeditor.h"
#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/exporttable.h"
#include "core/io.h"
#include "documents/exportgrid.h"
#include "documents/exportwindow.h"
#include "shell/messages.h"
#include "shell/navigation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

using testcards::rawCard;

// Maps a kind to one of the long-lived editors: "autori" and "testate" pick their own editor, and
// any other text falls through to the articles editor. The qobject_cast yields null if that widget
// is not a RecordEditor.
RecordEditor* editorFor(const char* kind) {
    LongLivedWindows& w = longLived();
    QWidget* e = qstrcmp(kind, "autori") == 0 ? w.autori : qstrcmp(kind, "testate") == 0 ? w.testate : w.bibliografie;
    return qobject_cast<RecordEditor*>(e);
}

void setYear(const QString& path) {
    // Puts the path in the articles editor's lblFile with one blank on each side. The articles
    // export takes its archive from that label, so the padding must not reach the path it opens.
    longLived().bibliografie->findChild<QLabel*>(QStringLiteral("lblFile"))->setText(QStringLiteral(" ") + path + " ");
}

// An export window opened as its editor opens it, but not modally, so the test goes on.
struct OpenExport {
    // Owns the window, so it is destroyed when the OpenExport goes out of scope at the end of each
    // test or loop pass.
    std::unique_ptr<ExportWindow> window;
    explicit OpenExport(const char* kind) {
        // createExportWindow builds the same window the editor's button would, but here it is only
        // shown, so the test keeps running instead of waiting inside a modal loop.
        window.reset(createExportWindow(editorFor(kind)));
        window->show();
        // Making the window active lets clicks and key presses reach it. typeIntoCell relies on
        // this when it looks up the focus widget.
        QApplication::setActiveWindow(window.get());
        // Only a warning, so a window that is never exposed shows up as failing checks further on
        // rather than as an abort here.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("export window not exposed");
    }
    // Lets tests write w->size() or w->isVisible() straight on the window.
    ExportWindow* operator->() const { return window.get(); }
    QWidget* find(const char* name) const { return window->findChild<QWidget*>(QLatin1String(name)); }
    QTableView* grid() const { return window->findChild<QTableView*>(QStringLiteral("grdRecords")); }
    // Reads the display text of a model cell; an index outside the model gives an invalid variant
    // and so an empty string.
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    QString status() const { return window->findChild<QLabel*>(QStringLiteral("panInfo"))->text(); }
    void esporta() const { QTest::mouseClick(find("cmdEsporta"), Qt::LeftButton); }
    QPoint cellCentre(int row, int column) const {
        // Scrolling first keeps the visual rectangle inside the viewport; without it, a far column
        // such as 9 could yield a point the click would miss.
        grid()->scrollTo(grid()->model()->index(row, column));
        return grid()->visualRect(grid()->model()->index(row, column)).center();
    }
    // Double-clicks a cell and types over its text; Enter when `enter`. False when no editor opened.
    bool typeIntoCell(int row, int column, const QString& text, bool enter = true) const {
        // The single click selects the cell and the double-click then starts the editor on it, so
        // a cell that takes no typing never gets a QLineEdit.
        const QPoint at = cellCentre(row, column);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
        // The editor is found as the focused widget. It must be a QLineEdit inside the grid, which
        // tells a read-only cell (no editor, focus stays elsewhere) from an editable one.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor || !grid()->isAncestorOf(editor))
            return false;
        // Ctrl+A then Delete empties the editor, so the typed text replaces the archive's text
        // instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, text);
        // Without Enter the editor stays open and the text is not committed.
        // editedCellGoesToWorkbookOnly uses this to export a cell that is still being edited.
        if (enter)
            QTest::keyClick(editor, Qt::Key_Return);
        return true;
    }
};

QByteArray threeAuthors() {
    // Three author cards chosen for trimming and encoding: blanks around the first name, a 0xC9
    // byte that the grid shows as É, and &, <, > that the workbook must carry through. Biografia
    // is not an exported field, so it shows in no column.
    return rawCard(kAutore, {{"Autore", "  Alessandro Manzoni  "},
                             {"Nazione", "Italiana"},
                             {"Periodo", "Ottocento"},
                             {"Corrente", "Romanticismo"},
                             {"Biografia", "Nato a Milano"},
                             {"Giudizio", "Sommo"}}) +
           rawCard(kAutore,
                   {{"Autore", "\xC9mile Zola"}, {"Nazione", "Francese"}, {"Generi", "Romanzi & <racconti>"}}) +
           rawCard(kAutore, {{"Autore", "Giovanni Verga"}, {"Capolavoro", "I Malavoglia"}});
}

} // namespace

// Each test function, and each data row, runs on a fresh ProgramFixture made in init and dropped
// in cleanup. The long-lived editors are shared across all of them.
class TestExportWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fixture;

    // The archive of an editor in the test's program folder; the articles editor is set on its year.
    QString archiveOf(const QString& kind) const {
        if (kind == QLatin1String("autori"))
            return fixture->file("Autori.pro");
        if (kind == QLatin1String("testate"))
            return fixture->file("Testate.pro");
        // The articles archive is named by a year. setYear points the articles editor at it, so
        // this call must come before its export window opens.
        const QString year = fixture->file("2021.art");
        setYear(year);
        return year;
    }
    QString workbookOf(const QString& kind) const {
        // The workbook names follow the same kind-to-file choice as archiveOf; each kind always
        // writes the same file in the program folder.
        return fixture->file(kind == QLatin1String("autori")    ? "Autori.xls"
                             : kind == QLatin1String("testate") ? "Testate.xls"
                                                                : "Articoli.xls");
    }

private slots:
    // A new program folder for every run means no archive or workbook carries over from the
    // previous test.
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        // Faults are cleared before the fixture goes, so an injected I/O fault left by a failing
        // test cannot reach the next one.
        io::clearFaults();
        fixture.reset();
    }

    // "Esporta Excel" in each editor runs its own export window modally, owned by the editor; closing it
    // destroys it, and the next opening starts afresh: the archive's texts, no edit, the first hint.
    void opensFromEachEditorFresh_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("autori") << "autori"
                                << "TfrmExpAutori"
                                << " Esporta archivio autori in Microsoft Excel" << QStringList{"N.",
                                                                                                "Nome autore",
                                                                                                "Nazionalità",
                                                                                                "Periodo storico",
                                                                                                "Corrente letteraria",
                                                                                                "Generi trattati",
                                                                                                "Capolavoro",
                                                                                                "Giudizio personale"};
        QTest::newRow("testate") << "testate"
                                 << "TfrmExpTestate"
                                 << " Esporta archivio testate in Microsoft Excel"
                                 << QStringList{"N.",
                                                "Nome testata",
                                                "Tipologia",
                                                "Cadenza pubblicazione",
                                                "Casa editrice",
                                                "Direttore responsabile",
                                                "Tiratura",
                                                "Indirizzo e-mail",
                                                "Sito Internet",
                                                "Telefono"};
        QTest::newRow("bibliografie")
            << "bibliografie"
            << "TfrmExpBibliografie"
            << " Esporta schedario articoli in Microsoft Excel"
            << QStringList{"N.",     "Titolo articolo", "Data pubblicazione", "Genere", "Nome autore", "Nome testata",
                           "Numero", "Sintesi",         "Valutazione",        "Link",   "Note"};
    }
    void opensFromEachEditorFresh() {
        QFETCH(QString, kind);
        QFETCH(QString, windowClass);
        QFETCH(QString, caption);
        QFETCH(QStringList, headers);
        // The Latin-1 bytes are kept in k so that constData stays valid for the whole editorFor
        // call.
        const QByteArray k = kind.toLatin1();
        RecordEditor* editor = editorFor(k.constData());
        const CardLayout& layout = editor->layout();
        const QString archive = archiveOf(kind);
        // Only the layout's first field is filled, in two cards. The grid should then have two
        // rows with "Primo" in column 1, which assumes that field is the first exported column.
        const FieldSpec& first = layout.fields[0];
        QVERIFY(
            writeFile(archive, rawCard(layout, {{first.name, "Primo"}}) + rawCard(layout, {{first.name, "Secondo"}})));
        // The editor is handed over from the start window, and the test waits until it is active
        // before clicking its cmdExcel button.
        handOver(longLived().avvio, editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));

        // Two openings. If the second reused the first window, it would show "cambiato" in the
        // first cell and the cmdEsci hint in the status line, and the checks would catch it.
        for (int opening = 0; opening < 2; ++opening) {
            QPointer<QWidget> seen;
            QString seenClass, seenCaption, firstCell, status;
            QStringList seenHeaders;
            bool modal = false;
            int rows = -1;
            // The click at the button blocks until the modal window closes, so everything is read
            // inside this callback into captured locals and compared only after the click returns.
            onNextModal([&](QWidget* modalWindow) {
                auto* w = qobject_cast<ExportWindow*>(modalWindow);
                // A QPointer turns null when its widget is deleted; this is how the test sees that
                // closing destroyed the window.
                seen = w;
                if (!w)
                    return;
                seenClass = w->objectName();
                seenCaption = w->windowTitle();
                // Modal alone is not enough: the parent must be the editor itself, which is what
                // makes the window owned by the editor.
                modal = w->isModal() && w->parentWidget() == editor;
                auto* grid = w->findChild<QTableView*>(QStringLiteral("grdRecords"));
                rows = grid->model()->rowCount();
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    seenHeaders.append(grid->model()->headerData(c, Qt::Horizontal).toString());
                firstCell = grid->model()->index(0, 1).data().toString();
                status = w->findChild<QLabel*>(QStringLiteral("panInfo"))->text();
                // Leave something behind that a reused window would show next time.
                grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("cambiato"));
                // Hovering cmdEsci before clicking it puts its hint in the status line, a second
                // trace a reused window would keep.
                mouseOver(w->findChild<QWidget*>(QStringLiteral("cmdEsci")));
                QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("cmdEsci")), Qt::LeftButton);
            });
            QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("cmdExcel")), Qt::LeftButton);
            QVERIFY(seen.isNull()); // destroyed once closed
            QCOMPARE(seenClass, windowClass);
            QCOMPARE(seenCaption, caption);
            QVERIFY(modal);
            QCOMPARE(rows, 2);
            QCOMPARE(seenHeaders, headers);
            QCOMPARE(firstCell, QStringLiteral("Primo"));
            QCOMPARE(status, ExportWindow::kReady);
        }
        // Closing with "Esci" and never exporting must leave no workbook in the folder.
        QVERIFY(!QFileInfo::exists(
            fixture->file(QString::fromLatin1(kind == QLatin1String("autori")    ? "Autori.xls"
                                              : kind == QLatin1String("testate") ? "Testate.xls"
                                                                                 : "Articoli.xls"))));
    }

    void layout() {
        OpenExport w("testate");
        // Fixed sizes: the 837×533 panel is checked to sit centred in the 862×560 window.
        QCOMPARE(w->size(), QSize(862, 560));
        QWidget* panel = w.find("panContainer");
        QCOMPARE(panel->size(), QSize(837, 533));
        QCOMPARE(panel->geometry().center(), w->rect().center());
        const std::pair<const char*, QRect> places[] = {
            {"shpSfondo", {8, 8, 821, 65}},    {"imgLogo", {13, 13, 505, 55}},  {"icoHand", {528, 32, 31, 25}},
            {"cmdEsporta", {566, 15, 49, 50}}, {"cmdGuida", {670, 13, 50, 55}}, {"cmdEsci", {766, 15, 40, 50}},
            {"grdRecords", {8, 80, 821, 409}}, {"shpInfo", {8, 493, 821, 32}}};
        for (const auto& [name, rect] : places)
            QCOMPARE(w.find(name)->geometry(), rect);
        QCOMPARE(w.find("panInfo")->pos(), QPoint(14, 499));
        QTableView* grid = w.grid();
        QVERIFY(grid->alternatingRowColors());
        // Row 0 exists even though no archive was written, because an empty archive still fills
        // the grid with 10 empty rows.
        QCOMPARE(grid->rowHeight(0), 21);
        // Ten widths, one for each column of the publications grid, the number column first.
        const int widths[] = {60, 250, 250, 200, 250, 250, 200, 250, 250, 200};
        for (int c = 0; c < 10; ++c)
            QCOMPARE(grid->columnWidth(c), widths[c]);
        for (const char* name : {"cmdEsporta", "cmdGuida", "cmdEsci"})
            QCOMPARE(w.find(name)->cursor().shape(), Qt::PointingHandCursor);
    }

    // What the grid shows, for each of the three archives: 10 empty rows for an empty archive; otherwise
    // one row per card, its number first, each exported field in its own column up to its zero byte (or
    // its whole width) without blanks at its ends. Every field of the cards holds a text of its own, so
    // a column that reads another field, or a field that is not exported, shows.
    void gridContents_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QList<QStringList>>("rows");
        // QStringList(8) is eight empty strings, the number column plus seven fields. Ten such
        // rows are expected, and the same goes for 10 and 11 columns below.
        QTest::newRow("autori: empty") << "autori" << QByteArray() << QList<QStringList>(10, QStringList(8));
        QTest::newRow("testate: empty") << "testate" << QByteArray() << QList<QStringList>(10, QStringList(10));
        QTest::newRow("bibliografie: empty")
            << "bibliografie" << QByteArray() << QList<QStringList>(10, QStringList(11));
        // The blanks around Manzoni are trimmed, and fields missing from a card come out as empty
        // cells in their own columns.
        QTest::newRow("autori: three cards")
            << "autori" << threeAuthors()
            << QList<QStringList>{{"1", "Alessandro Manzoni", "Italiana", "Ottocento", "Romanticismo", "", "", "Sommo"},
                                  {"2", "Émile Zola", "Francese", "", "", "Romanzi & <racconti>", "", ""},
                                  {"3", "Giovanni Verga", "", "", "", "", "I Malavoglia", ""}};
        // Biografia, Opere and Pensiero are filled but must not appear. The row jumps from Generi
        // straight to Capolavoro.
        QTest::newRow("autori: every field")
            << "autori"
            << rawCard(kAutore, {{"Autore", "Autore 1"},
                                 {"Nazione", "Nazione 1"},
                                 {"Periodo", "Periodo 1"},
                                 {"Corrente", "Corrente 1"},
                                 {"Generi", "Generi 1"},
                                 {"Biografia", "Biografia 1"},
                                 {"Opere", "Opere 1"},
                                 {"Pensiero", "Pensiero 1"},
                                 {"Capolavoro", "Capolavoro 1"},
                                 {"Giudizio", "Giudizio 1"}})
            << QList<QStringList>{
                   {"1", "Autore 1", "Nazione 1", "Periodo 1", "Corrente 1", "Generi 1", "Capolavoro 1", "Giudizio 1"}};
        // Collaboratori, File01 and Desc03 are left out; " Testata 2 " shows trimmed, and the
        // unfilled fields of the second card are empty.
        QTest::newRow("testate: every field")
            << "testate"
            << rawCard(kTestata, {{"Testata", "Testata 1"},
                                  {"Tipologia", "Tipologia 1"},
                                  {"Periodicita", "Periodicita 1"},
                                  {"Casa", "Casa 1"},
                                  {"Direttore", "Direttore 1"},
                                  {"Tiratura", "Tiratura 1"},
                                  {"Collaboratori", "Collaboratori 1"},
                                  {"Email", "Email 1"},
                                  {"Sito", "Sito 1"},
                                  {"Telefono", "Telefono 1"},
                                  {"File01", "File01 1"},
                                  {"Desc03", "Desc03 1"}}) +
                   rawCard(kTestata,
                           {{"Testata", " Testata 2 "}, {"Direttore", "Direttore 2"}, {"Telefono", "Telefono 2"}})
            << QList<QStringList>{{"1", "Testata 1", "Tipologia 1", "Periodicita 1", "Casa 1", "Direttore 1",
                                   "Tiratura 1", "Email 1", "Sito 1", "Telefono 1"},
                                  {"2", "Testata 2", "", "", "", "Direttore 2", "", "", "", "Telefono 2"}};
        // Testo, File01 and Desc03 are left out. Note is the last of ten exported columns, so the
        // second card's row ends with "Note 2".
        QTest::newRow("bibliografie: every field")
            << "bibliografie"
            << rawCard(kArticolo, {{"Titolo", "Titolo 1"},
                                   {"DataPub", "01/02/2021"},
                                   {"Genere", "Genere 1"},
                                   {"Autore", "Autore 1"},
                                   {"Testata", "Testata 1"},
                                   {"NumTestata", "NumTestata 1"},
                                   {"Testo", "Testo 1"},
                                   {"Sintesi", "Sintesi 1"},
                                   {"Valutazione", "Valutazione 1"},
                                   {"Sito", "Sito 1"},
                                   {"Note", "Note 1"},
                                   {"File01", "File01 1"},
                                   {"Desc03", "Desc03 1"}}) +
                   rawCard(kArticolo, {{"Titolo", "Titolo 2"}, {"Autore", "Autore 2"}, {"Note", "Note 2"}})
            << QList<QStringList>{{"1", "Titolo 1", "01/02/2021", "Genere 1", "Autore 1", "Testata 1", "NumTestata 1",
                                   "Sintesi 1", "Valutazione 1", "Sito 1", "Note 1"},
                                  {"2", "Titolo 2", "", "", "Autore 2", "", "", "", "", "", "Note 2"}};
        // The explicit lengths keep the zero bytes. "Dante\0Petrarca" (14 bytes) must show only
        // "Dante"; the 51 N's have no zero byte and show in full; the tab, CR and LF around
        // "Medioevo" are trimmed like blanks, and "resto" after the zero byte is dropped.
        QByteArray leftovers = rawCard(kAutore, {{"Autore", QByteArray("Dante\0Petrarca", 14)},
                                                 {"Nazione", QByteArray(51, 'N')},
                                                 {"Periodo", QByteArray("\t Medioevo \r\n\0resto", 19)}});
        QTest::newRow("autori: leftovers and full width")
            << "autori" << leftovers
            << QList<QStringList>{{"1", "Dante", QString(51, QLatin1Char('N')), "Medioevo", "", "", "", ""}};
    }
    void gridContents() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, archive);
        QFETCH(QList<QStringList>, rows);
        // archiveOf is called before the window opens because, for articles, it also sets the year
        // the window reads.
        const QString archivePath = archiveOf(kind);
        const QString workbookPath = workbookOf(kind);
        // An empty row writes nothing, so the archive file is missing when the window opens. The
        // check further on proves the window creates it empty.
        if (!archive.isEmpty())
            QVERIFY(writeFile(archivePath, archive));
        const QByteArray k = kind.toLatin1();
        OpenExport w(k.constData());
        // rows.first() is safe, since every data row has at least one row; its length gives the
        // expected column count.
        QCOMPARE(w.grid()->model()->rowCount(), rows.size());
        QCOMPARE(w.grid()->model()->columnCount(), rows.first().size());
        for (int r = 0; r < rows.size(); ++r) {
            QStringList shown;
            for (int c = 0; c < rows[r].size(); ++c)
                shown.append(w.cell(r, c));
            QCOMPARE(shown, rows[r]);
        }
        QVERIFY(QFileInfo::exists(archivePath)); // made empty when missing

        // The workbook holds the grid's rows as shown, the number column left out.
        w.esporta();
        QList<QStringList> expected;
        // Each row is taken by value, so dropping the number column changes only the copy. For an
        // empty archive, the workbook must then hold ten empty rows.
        for (QStringList row : rows) {
            row.removeFirst();
            expected.append(row);
        }
        QCOMPARE(workbookRows(readFile(workbookPath)), expected);
    }

    // Which cells take typing, in each of the three windows: typed text goes to the workbook, the other
    // cells keep the archive's text, and the archive is never changed.
    void editableColumns_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<bool>>("editable");
        // One flag per exported column, the number column excluded. These are 7, 9 and 10 flags,
        // matching the 8, 10 and 11 grid columns.
        QTest::newRow("autori") << "autori" << QList<bool>{true, true, false, false, false, false, true};
        QTest::newRow("testate") << "testate" << QList<bool>{false, true, true, false, false, false, true, true, true};
        QTest::newRow("bibliografie") << "bibliografie"
                                      << QList<bool>{true, true, false, false, false, false, true, true, true, true};
    }
    void editableColumns() {
        QFETCH(QString, kind);
        QFETCH(QList<bool>, editable);
        const QByteArray k = kind.toLatin1();
        const CardLayout& layout = editorFor(k.constData())->layout();
        const QString archivePath = archiveOf(kind);
        const QString workbookPath = workbookOf(kind);
        testcards::RawFieldList fields;
        for (const FieldSpec& f : layout.fields)
            fields.append({QString::fromLatin1(f.name), "era " + QByteArray::number(f.offset)});
        const QByteArray archive = rawCard(layout, fields);
        QVERIFY(writeFile(archivePath, archive));

        OpenExport w(k.constData());
        QCOMPARE(w.grid()->model()->columnCount(), 1 + editable.size());
        QStringList before;
        for (int c = 1; c <= editable.size(); ++c)
            before.append(w.cell(0, c));
        QList<bool> took;
        // Every column is typed into and confirmed with Enter. A false result means no editor
        // opened, and that cell keeps the archive's text.
        for (int c = 1; c <= editable.size(); ++c)
            took.append(w.typeIntoCell(0, c, QStringLiteral("nuovo %1").arg(c)));
        QCOMPARE(took, editable);
        w.esporta();
        QStringList expected;
        for (int c = 1; c <= editable.size(); ++c)
            expected.append(editable[c - 1] ? QStringLiteral("nuovo %1").arg(c) : before[c - 1]);
        QCOMPARE(workbookRows(readFile(workbookPath)), QList<QStringList>{expected});
        // The archive is compared byte for byte with what was written, so any write-back of typed
        // text would fail here.
        QCOMPARE(readFile(archivePath), archive);
    }

    // Typing into an editable cell changes the workbook, never the archive; a read-only cell takes no
    // typing; a cell still being typed in when "Esporta" is clicked is exported as it shows.
    void editedCellGoesToWorkbookOnly() {
        QVERIFY(writeFile(fixture->file("Autori.pro"), threeAuthors()));
        const QByteArray before = readFile(fixture->file("Autori.pro"));
        OpenExport w("autori");
        // The blanks around the typed name are trimmed in the workbook. Workbook column i is grid
        // column i+1, so grid column 1 maps to rows[0][0].
        QVERIFY(w.typeIntoCell(0, 1, QStringLiteral("  Nome è cambiato  ")));
        QVERIFY(!w.typeIntoCell(0, 3, QStringLiteral("Novecento")));          // "Periodo storico" is read-only
        // No Enter, so the editor is still open when "Esporta" is clicked; grid column 7 of row 1
        // must still reach rows[1][6].
        QVERIFY(w.typeIntoCell(1, 7, QStringLiteral("Da rileggere"), false)); // still being typed
        w.esporta();
        const QList<QStringList> rows = workbookRows(readFile(fixture->file("Autori.xls")));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0], QStringLiteral("Nome è cambiato"));
        QCOMPARE(rows[0][2], QStringLiteral("Ottocento"));
        QCOMPARE(rows[1][6], QStringLiteral("Da rileggere"));
        QCOMPARE(readFile(fixture->file("Autori.pro")), before);

        // A second export in the same opening writes the grid as it is now.
        QVERIFY(w.typeIntoCell(2, 2, QStringLiteral("Italiana")));
        w.esporta();
        QCOMPARE(workbookRows(readFile(fixture->file("Autori.xls")))[2][1], QStringLiteral("Italiana"));
        QCOMPARE(readFile(fixture->file("Autori.pro")), before);
    }

    void questions_data() {
        QTest::addColumn<Answer>("first");
        QTest::addColumn<Answer>("second");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("opened");
        // The first answer is for the export question, the second for the question after writing.
        // On "no", the second queued answer is never used.
        QTest::newRow("no") << Answer::No << Answer::Yes << false << false;
        QTest::newRow("yes, then no") << Answer::Yes << Answer::No << true << false;
        QTest::newRow("yes, then yes") << Answer::Yes << Answer::Yes << true << true;
    }
    void questions() {
        QFETCH(Answer, first);
        QFETCH(Answer, second);
        QFETCH(bool, written);
        QFETCH(bool, opened);
        QVERIFY(writeFile(fixture->file("Testate.pro"), rawCard(kTestata, {{"Testata", "La Stampa"}})));
        QVERIFY(writeFile(fixture->file("Testate.xls"), "workbook of yesterday"));
        OpenExport w("testate");
        // Answers are queued in the order the questions will be asked.
        fixture->messages.answerNext(first);
        fixture->messages.answerNext(second);
        w.esporta();
        const QList<ShownMessage>& shown = fixture->messages.shown();
        // Only one message when the export is refused; two when the workbook is written.
        QCOMPARE(shown.size(), written ? 2 : 1);
        QCOMPARE(shown[0].kind, MessageKind::Confirmation);
        QCOMPARE(shown[0].text, ExportWindow::kQuestion);
        const QByteArray bytes = readFile(fixture->file("Testate.xls"));
        if (written) {
            QCOMPARE(shown[1].kind, MessageKind::Confirmation);
            QCOMPARE(shown[1].text, ExportWindow::kDone);
            QCOMPARE(workbookRows(bytes).value(0).value(0), QStringLiteral("La Stampa"));
        } else {
            QCOMPARE(bytes, QByteArray("workbook of yesterday"));
        }
        // On a second "yes", the workbook is opened with its path wrapped in double quotes;
        // otherwise no command is issued.
        const QStringList expectedOpen =
            opened ? QStringList{QLatin1Char('"') + fixture->file("Testate.xls") + QLatin1Char('"')} : QStringList();
        QCOMPARE(fixture->opened.commands, expectedOpen);
        QVERIFY(w->isVisible());                     // the window stays open
        QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor is gone
    }

    // An archive that cannot be read, or is read only in part: the window says so with the access
    // notice as it opens, and "Esporta" says it again without asking anything and writes nothing,
    // so the earlier workbook stays as it was.
    void unreadableArchive_data() {
        QTest::addColumn<QString>("kind");
        // Four ways the archive cannot be read fully, each made at the archive's own path.
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to itself") << "loop";
        QTest::newRow("read in part") << "part";
    }
    void unreadableArchive() {
        QFETCH(QString, kind);
        const QString archive = fixture->file(QStringLiteral("Autori.pro"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(archive).constData(), 0644), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("Autori.pro")));
        else if (kind == QLatin1String("loop"))
            QVERIFY(QFile::link(archive, archive));
        else if (kind == QLatin1String("part")) // more than one block of the scan: the second one fails
            QVERIFY(writeFile(archive, threeAuthors() + rawCard(kAutore, {{"Autore", "Altro"}}).repeated(80)));
        else
            QVERIFY(writeFile(archive, threeAuthors()));
        const QString target = fixture->file(QStringLiteral("Autori.xls"));
        QVERIFY(writeFile(target, "previous workbook"));

        io::FaultPlan plan;
        // Faults are active only while the window opens and reads the archive, and are cleared
        // right after.
        plan.readBytesAllowed = kind == QLatin1String("part") ? 1 << 20 : -1;
        io::injectFaults(plan);
        OpenExport w("autori");
        io::clearFaults();
        // Opening gives exactly one message, an Error, with the archive access text.
        QCOMPARE(fixture->messages.count(), 1);
        QCOMPARE(fixture->messages.last().kind, MessageKind::Error);
        QCOMPARE(fixture->messages.last().text, archiveAccessFailure());
        if (kind == QLatin1String("part"))
            QCOMPARE(w.cell(1, 1), QStringLiteral("\u00c9mile Zola")); // the cards read before the failure

        // For the "part" row the file is readable again by now, yet export still refuses, so the
        // refusal comes from what happened at opening.
        w.esporta();
        QCOMPARE(fixture->messages.count(), 2);
        // On export the same text comes back as a Plain message, and no question comes before it,
        // since the count only reaches two.
        QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
        QCOMPARE(fixture->messages.last().text, archiveAccessFailure());
        QCOMPARE(readFile(target), QByteArray("previous workbook"));
        QVERIFY(fixture->opened.commands.isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A workbook that cannot be replaced: the failure message, the old file as it was, no success
    // question, the window still open.
    void failedWrite_data() {
        QTest::addColumn<bool>("folderInPlace");
        QTest::addColumn<qint64>("bytesAllowed");
        // Either a folder blocks the workbook's path, or writing is allowed 300 bytes and then
        // fails.
        QTest::newRow("folder in the workbook's place") << true << qint64(-1);
        QTest::newRow("write cut short") << false << qint64(300);
    }
    void failedWrite() {
        QFETCH(bool, folderInPlace);
        QFETCH(qint64, bytesAllowed);
        // Points the articles editor at 2022.art before the window opens and reads it.
        setYear(fixture->file("2022.art"));
        QVERIFY(writeFile(fixture->file("2022.art"), rawCard(kArticolo, {{"Titolo", "Un titolo"}})));
        const QString target = fixture->file("Articoli.xls");
        if (folderInPlace)
            QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("Articoli.xls")));
        else
            QVERIFY(writeFile(target, "previous workbook"));
        OpenExport w("bibliografie");
        // The write limit is injected only after the window has opened, so the archive is read
        // normally and only the export's writing is hit.
        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        io::injectFaults(plan);
        w.esporta();
        io::clearFaults();
        // Two messages: the export question, then the failure notice, with no success question
        // after it.
        QCOMPARE(fixture->messages.count(), 2);
        QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
        QCOMPARE(fixture->messages.last().text, ExportWindow::kFailure);
        // Checks the exact line-break bytes inside the failure text, where the two parts of the
        // message join.
        QVERIFY(ExportWindow::kFailure.contains(QStringLiteral("dati.\n\r\n\rAccertarsi")));
        if (folderInPlace)
            QVERIFY(QFileInfo(target).isDir());
        else
            QCOMPARE(readFile(target), QByteArray("previous workbook"));
        QVERIFY(fixture->opened.commands.isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Nothing but the archive, the password store and the old workbook: no temporary file left.
        QCOMPARE(QDir(fixture->folder()).entryList(QDir::Files | QDir::Hidden).size(), folderInPlace ? 2 : 3);
    }

    // The articles export reads the year in the editor's lblFile and always writes "Articoli.xls".
    void articlesOfTwoYears() {
        QVERIFY(writeFile(fixture->file("2019.art"), rawCard(kArticolo, {{"Titolo", "Articolo del 2019"}})));
        QVERIFY(writeFile(
            fixture->file("2020.art"),
            rawCard(kArticolo, {{"Titolo", "Articolo del 2020"}, {"Note", "nota"}, {"Testo", "mai esportato"}})));
        // Each pass points the editor at another year, opens a fresh window, exports, and destroys
        // it at the end of the pass.
        for (const char* year : {"2019", "2020"}) {
            setYear(fixture->file(QLatin1String(year) + QStringLiteral(".art")));
            OpenExport w("bibliografie");
            w.esporta();
        }
        // The 2020 export overwrote the 2019 one, so only the last year's card remains, with Testo
        // left out.
        const QByteArray bytes = readFile(fixture->file("Articoli.xls"));
        QCOMPARE(workbookRows(bytes),
                 (QList<QStringList>{{"Articolo del 2020", "", "", "", "", "", "", "", "", "nota"}}));
        // The workbook's sheet is named "Riepilogo Articoli".
        QVERIFY(bytes.contains("<x:Name>Riepilogo Articoli</x:Name>"));
        QVERIFY(!bytes.contains("mai esportato"));
    }

    // Hints of the three commands; the window, its panel, the grid and the two bands empty the line;
    // the title picture leaves it alone.
    void hintsAndSurfaces() {
        OpenExport w("autori");
        QCOMPARE(w.status(), ExportWindow::kReady);
        const std::pair<const char*, const char*> hints[] = {
            {"cmdEsporta", "Esporta l'archivio in formato Microsoft Excel."},
            {"cmdGuida", "Visualizza la pagina della guida sensibile al contesto."},
            {"cmdEsci", "Esci da questo ambiente di lavoro."}};
        // After each command's hint, hovering the title picture must leave that hint unchanged.
        for (const auto& [name, hint] : hints) {
            mouseOver(w.find(name));
            QCOMPARE(w.status(), QString::fromUtf8(hint));
            mouseOver(w.find("imgLogo"));
            QCOMPARE(w.status(), QString::fromUtf8(hint));
        }
        QWidget* surfaces[] = {w.window.get(), w.find("panContainer"), w.grid()->viewport(), w.find("shpInfo"),
                               w.find("shpSfondo")};
        // Each surface is tested from a filled status line: hovering "Esporta" first sets the
        // hint, and moving onto the surface at (2, 2) must empty it. The surface's name is printed
        // if it does not.
        for (QWidget* surface : surfaces) {
            mouseOver(w.find("cmdEsporta"));
            mouseOver(surface, QPoint(2, 2));
            QVERIFY2(w.status().isEmpty(), qPrintable(surface->objectName()));
        }
    }
};

// QTEST_MAIN makes the application and runs the private slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestExportWindows)
#include "tst_exportwindows.moc"
