/*
 * Export windows over an archive: a fixed-size dialog built from an ExportTable, with an editable
 * grid backed by ExportGridModel, three picture commands, a status line with hover hints, and
 * command keys. On its first program-requested show, FormShow reads the archive into the model
 * under a wait cursor and records in m_archiveRead whether the whole read succeeded;
 * cmdEsportaClick refuses to write while that is false. An export commits any open cell editor,
 * asks for confirmation, then streams the model's rows, typed edits included, into a workbook in
 * the program folder. TfrmExpBibliografie adds a citation export, and createExportWindow picks the
 * window class from the editor's type.
 */
#include "exportwindow.h"

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/recordeditor.h"
#include "archive/testate.h"
#include "core/citation.h"
#include "core/io.h"
#include "core/programfolder.h"
#include "exportgrid.h"
#include "shell/conventions.h"
#include "shell/filedialog.h"
#include "shell/messages.h"
#include "shell/onscreen.h"
#include "shell/picture.h"
#include "shell/shellopen.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QtDebug>

const QString ExportWindow::kReady = QStringLiteral("Esportazione archivio in Microsoft Excel.");
const QString ExportWindow::kQuestion =
    QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di schede "
                   "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString ExportWindow::kDone =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString ExportWindow::kFailure =
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il file di Excel "
                   "non sia già aperto.");

const QString TfrmExpBibliografie::kCitationsDone =
    QStringLiteral("Le citazioni degli articoli sono state salvate nel file ");
const QString TfrmExpBibliografie::kCitationsFailed =
    QStringLiteral("Attenzione: il sistema non permette di salvare le citazioni.\n\r\n\rAccertarsi di poter scrivere "
                   "nella cartella scelta.");
const QString TfrmExpBibliografie::kCitationsTitle = QStringLiteral("Salva le citazioni degli articoli");

namespace {

constexpr int kWindowWidth = 862;
constexpr int kWindowHeight = 560;
constexpr int kPanelWidth = 837;
constexpr int kPanelHeight = 533;
constexpr int kRowHeight = 21;
const QColor kBackground(0xEE, 0xED, 0xED);
const QColor kSlateBlue(0x6A, 0x5A, 0xCD);

QFrame* addShape(QWidget* parent, const char* name, const QString& accessibleName, const QRect& geometry,
                 const QColor& colour) {
    auto* shape = new QFrame(parent);
    nameControl(shape, name, accessibleName);
    shape->setGeometry(geometry);
    shape->setAutoFillBackground(true);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
    return shape;
}

// The wait cursor while a large archive is read or its workbook written; gone before any message.
class WaitCursor {
public:
    // Sets the busy cursor for its lifetime. Each use sits in its own block so the cursor is
    // restored before any message box that follows.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Does nothing unless a cell is being edited. Otherwise the open editor's text is written into the
// model and the editor is closed, so an export started while typing includes that text.
void ExportGrid::commitCurrentEdit() {
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// The editor is both the window's parent and the source of its archive path when the table names
// no archive file.
ExportWindow::ExportWindow(const ExportTable& table, HelpTopic help, RecordEditor* editor)
    : QDialog(editor, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_table(table), m_help(help), m_editor(editor) {
    setObjectName(QLatin1String(table.windowClass));
    setWindowTitle(QString::fromUtf8(table.caption));
    setAccessibleName(QString::fromUtf8(table.caption).trimmed());
    setFixedSize(kWindowWidth, kWindowHeight);
    keepOnScreen(this);
    build();
}

void ExportWindow::build() {
    auto* panel = new QWidget(this);
    nameControl(panel, "panContainer", QStringLiteral("Esportazione archivio"));
    // The panel is centred in the window: (862 - 837) / 2 = 12 across and (560 - 533) / 2 = 13
    // down, rounded down.
    panel->setGeometry((kWindowWidth - kPanelWidth) / 2, (kWindowHeight - kPanelHeight) / 2, kPanelWidth, kPanelHeight);

    QFrame* sfondo = addShape(panel, "shpSfondo", QStringLiteral("Comandi"), QRect(8, 8, 821, 65), Qt::white);
    addPicture(panel, "imgLogo", QStringLiteral("export_logo"), QRect(13, 13, 505, 55));
    addPicture(panel, "icoHand", QStringLiteral("export_mano"), QRect(528, 32, 31, 25));

    auto addCommand = [&](const char* name, const char* picture, const QString& accessible, const QRect& geometry,
                          void (ExportWindow::*handler)()) {
        // Each command is a picture button loaded from the resource path :/pictures/<picture>.svg
        // and wired to its ExportWindow handler.
        auto* button = new PictureButton(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(picture)), panel);
        nameControl(button, name, accessible);
        button->setGeometry(geometry);
        connect(button, &QAbstractButton::clicked, this, handler);
        return button;
    };
    QWidget* esporta = addCommand("cmdEsporta", "export_esporta", QStringLiteral("Esporta"), QRect(566, 15, 49, 50),
                                  &ExportWindow::cmdEsportaClick);
    QWidget* guida = addCommand("cmdGuida", "editor_guida", QStringLiteral("Guida"), QRect(670, 13, 50, 55),
                                &ExportWindow::cmdGuidaClick);
    QWidget* esci = addCommand("cmdEsci", "editor_esci", QStringLiteral("Esci"), QRect(766, 15, 40, 50),
                               &ExportWindow::cmdEsciClick);

    // The model is a child of the window and reads its columns from the same table reference the
    // window keeps.
    m_model = new ExportGridModel(m_table, this);
    m_grid = new ExportGrid(panel);
    nameControl(m_grid, "grdRecords", QStringLiteral("Schede in archivio"));
    m_grid->setGeometry(8, 80, 821, 409);
    m_grid->setModel(m_model);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts on a double click, the platform's edit key or any typed key; only cells the
    // model flags as editable open an editor.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setWordWrap(false);
    // Tab leaves the grid for the commands; the arrow keys move among the cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->horizontalHeader()->setAccessibleName(QStringLiteral("Intestazioni delle colonne"));
    m_grid->verticalHeader()->setAccessibleName(QStringLiteral("Righe"));
    // Any button children of the grid, such as its corner button, get an accessible name even
    // though the corner button is disabled above.
    for (QAbstractButton* corner : m_grid->findChildren<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("Angolo della griglia"));
    // Hidden because the model's column 0 already numbers the rows.
    m_grid->verticalHeader()->hide();
    // Every row of the same height: the view never measures 100,000 rows one by one.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Column 0 holds the card number; each field column takes the width its table column gives.
    m_grid->setColumnWidth(0, 60);
    for (size_t c = 0; c < m_table.columns.size(); ++c)
        m_grid->setColumnWidth(int(c) + 1, m_table.columns[c].gridWidth);

    QFrame* info = addShape(panel, "shpInfo", QStringLiteral("Riga di stato"), QRect(8, 493, 821, 32), kSlateBlue);
    m_panInfo = new QLabel(kReady, panel);
    nameControl(m_panInfo, "panInfo", QStringLiteral("Riga di stato"));
    m_panInfo->setGeometry(14, 499, 809, 20);
    m_panInfo->setFont(QFont(QStringLiteral("Tahoma"), 12));
    QPalette white = m_panInfo->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_panInfo->setPalette(white);
    // The hint line lies on its band: moving over the text is moving over the band.
    m_panInfo->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_hints = new HoverHints(m_panInfo, this);
    m_hints->addHint(esporta, QStringLiteral("Esporta l'archivio in formato Microsoft Excel."));
    m_hints->addHint(guida, QStringLiteral("Visualizza la pagina della guida sensibile al contesto."));
    m_hints->addHint(esci, QStringLiteral("Esci da questo ambiente di lavoro."));
    for (QWidget* surface : {static_cast<QWidget*>(this), panel, static_cast<QWidget*>(m_grid), m_grid->viewport(),
                             static_cast<QWidget*>(info), static_cast<QWidget*>(sfondo)})
        m_hints->addSurface(surface);

    // The grid first, then the commands left to right; Ctrl+E exports, F1 opens the help, Esc closes.
    setTabOrder(m_grid, esporta);
    setTabOrder(esporta, guida);
    setTabOrder(guida, esci);
    m_keys = new CommandKeys(this);
    // Ctrl+E presses the export command and F1 the help command.
    m_keys->add(static_cast<QAbstractButton*>(esporta), QKeySequence(Qt::CTRL | Qt::Key_E), QStringLiteral("Ctrl+E"));
    m_keys->add(static_cast<QAbstractButton*>(guida), QKeySequence(Qt::Key_F1), QStringLiteral("F1"));
    m_grid->setFocus(Qt::OtherFocusReason);
}

QString ExportWindow::workbookPath() const {
    return programFile(QLatin1String(m_table.fileName));
}

// FormShow runs only for shows the program requests, so the archive is read when exec opens the
// window and not again when the window system re-exposes it.
void ExportWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        centreOnScreen(this);
        FormShow();
    }
    QDialog::showEvent(event);
}

void ExportWindow::FormShow() {
    // The table's own archive file in the program folder comes first; without one, the editor's
    // archive path is used; with neither, the path is empty and the read counts as failed.
    const QString archive = m_table.archiveFile ? programFile(QLatin1String(m_table.archiveFile))
                            : m_editor          ? m_editor->archivePath()
                                                : QString();
    QString error;
    {
        const WaitCursor wait;
        // An empty path skips fill altogether, so the model keeps its empty rows.
        m_archiveRead = !archive.isEmpty() && m_model->fill(archive, &error);
    }
    if (!m_archiveRead) {
        // The grid shows at most the cards read before the failure: it is not the archive, and the
        // user is told so now rather than by a workbook that lacks cards.
        io::logFailure(QStringLiteral("export grid: ") + (archive.isEmpty() ? QStringLiteral("no archive") : error));
        showMessage(this, MessageKind::Error, archiveAccessFailure());
    }
}

void ExportWindow::cmdEsportaClick() {
    m_grid->commitCurrentEdit();
    if (!m_archiveRead) {
        // A workbook of part of the archive would pass for the whole: the earlier one stays.
        showMessage(this, MessageKind::Plain, archiveAccessFailure());
        return;
    }
    if (showMessage(this, MessageKind::Confirmation, kQuestion) == Answer::No)
        return;
    const QString path = workbookPath();
    const std::vector<workbook::Column> columns = workbookColumns(m_table);
    QString error;
    bool ok = false;
    {
        const WaitCursor wait;
        // The row count is the model's: the number of cards, or kEmptyGridRows when the archive
        // has none. Each row is produced on demand by the callback, which takes the row from the
        // model, so typed edits replace the archive text and untouched cells go out as their
        // archive bytes.
        ok = workbook::writeRows(
            path, QString::fromUtf8(m_table.sheetName), columns, m_model->rowCount(),
            [this](qint64 row, QByteArray& out) { m_model->appendWorkbookRow(int(row), out); }, &error);
    }
    if (!ok) {
        qWarning().noquote() << "workbook export:" << error;
        showMessage(this, MessageKind::Plain, kFailure);
        return;
    }
    // Any answer other than No opens the workbook.
    if (showMessage(this, MessageKind::Confirmation, kDone) != Answer::No)
        TMisc::Open(QLatin1Char('"') + path + QLatin1Char('"'));
}

void ExportWindow::cmdGuidaClick() {
    showHelp(this, m_help);
}

void ExportWindow::cmdEsciClick() {
    accept();
}

void ExportWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}

namespace {
// One entry per citation format. The combo's items are added in this order, so its index selects
// the entry.
struct CitationChoice {
    citation::Format format;
    const char* caption;
    const char* filter;
};
constexpr CitationChoice kCitationChoices[] = {
    {citation::Format::Ris, "RIS", "RIS (*.ris)"},
    {citation::Format::CslJson, "CSL-JSON", "CSL-JSON (*.json)"},
    {citation::Format::BibTex, "BibTeX", "BibTeX (*.bib)"},
};
} // namespace

TfrmExpBibliografie::TfrmExpBibliografie(RecordEditor* editor)
    : ExportWindow(kExpBibliografie, HelpTopic::ExpBibliografie, editor) {
    // Beside the workbook's command, over the logo's free right end.
    QWidget* panel = findChild<QWidget*>(QStringLiteral("panContainer"));
    // The panel is found by the name build gave it, and the combo and button sit on it at the
    // logo's right end.
    m_cboCitazioni = new QComboBox(panel);
    nameControl(m_cboCitazioni, "cboCitazioni", QStringLiteral("Formato delle citazioni"));
    for (const CitationChoice& c : kCitationChoices)
        m_cboCitazioni->addItem(QLatin1String(c.caption));
    m_cboCitazioni->setGeometry(390, 18, 128, 22);
    auto* button = new QPushButton(QStringLiteral("&Citazioni..."), panel);
    nameControl(button, "cmdCitazioni", QStringLiteral("Esporta le citazioni"));
    button->setGeometry(390, 44, 128, 24);
    connect(button, &QAbstractButton::clicked, this, &TfrmExpBibliografie::cmdCitazioniClick);
    // Raised above the logo picture, which build created earlier and which they overlap.
    m_cboCitazioni->raise();
    button->raise();
    // Left of the workbook's command, so before it for the Tab key.
    setTabOrder(findChild<QWidget*>(QStringLiteral("grdRecords")), m_cboCitazioni);
    setTabOrder(m_cboCitazioni, button);
    setTabOrder(button, findChild<QWidget*>(QStringLiteral("cmdEsporta")));
}

void TfrmExpBibliografie::cmdCitazioniClick() {
    // A combo with no current item reports -1; clamped to 0, it falls back to the first format,
    // RIS.
    const CitationChoice& choice = kCitationChoices[std::max(0, m_cboCitazioni->currentIndex())];
    const QString archive = editor() ? editor()->archivePath() : QString();
    // The year is the archive file's base name read as a number: a base name of 1998 gives 1998,
    // while a name that is not a number, or no archive at all, gives 0.
    const int year = QFileInfo(archive).completeBaseName().toInt();
    FileDialogRequest request;
    request.title = kCitationsTitle;
    request.filter = QLatin1String(choice.filter);
    request.save = true;
    // For 1998, the suggested name is articoli-1998, a dot and the suffix that citation::suffixOf
    // gives for the chosen format.
    request.fileName = QStringLiteral("articoli-%1.%2").arg(year).arg(citation::suffixOf(choice.format));
    const QString target = chooseFile(this, request);
    if (target.isEmpty())
        return;
    QString error;
    citation::SourceKinds kinds;
    // The source kinds come from Testate.pro in the program folder. The year file is written only
    // if an archive exists and that read succeeds, and only then under the wait cursor.
    bool ok =
        !archive.isEmpty() && citation::readSourceKinds(programFile(QStringLiteral("Testate.pro")), &kinds, &error);
    if (ok) {
        const WaitCursor wait;
        ok = citation::writeYearFile(target, archive, year, choice.format, kinds, &error);
    }
    // A missing archive, an unreadable Testate.pro and a failed write all give the same message;
    // only the log tells them apart.
    if (!ok) {
        qWarning().noquote() << "citation export:" << (archive.isEmpty() ? QStringLiteral("no archive") : error);
        showMessage(this, MessageKind::Plain, kCitationsFailed);
        return;
    }
    showMessage(this, MessageKind::Information, kCitationsDone + target + QLatin1Char('.'));
}

ExportWindow* createExportWindow(RecordEditor* editor) {
    // The editor's class decides the window: authors and testate editors get their own, and any
    // other editor, or none, gets the bibliografie window with its citation commands.
    if (qobject_cast<TfrmAutori*>(editor))
        return new TfrmExpAutori(editor);
    if (qobject_cast<TfrmTestate*>(editor))
        return new TfrmExpTestate(editor);
    return new TfrmExpBibliografie(editor);
}
