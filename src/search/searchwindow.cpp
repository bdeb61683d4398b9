/*
 * Runs a card search described by a SearchTable, on two panels that sit in the same place. The
 * criteria panel collects one key per box plus the extended-search choice, and in the articles
 * window also a range of yearly archives. Cerca searches either the table's archive file or every
 * yearly archive in range, fills the RecordList and swaps to the results panel. On that panel,
 * Trova steps through the lines and Stampa prints them. A double-click or Enter reads the listed
 * card by its number, hands it over through deliver() and accepts the dialog. done() runs
 * FormClose once per closing, which empties the listing.
 */
#include "searchwindow.h"

#include "core/io.h"
#include "core/listing.h"
#include "core/programfolder.h"
#include "core/searchsettings.h"
#include "core/stemmer.h"
#include "core/text.h"
#include "recordlist.h"
#include "report/report.h"
#include "shell/conventions.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "shell/onscreen.h"
#include "summaryreport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <exception>

// Shown when a single-archive search cannot read its file.
const QString SearchWindow::kArchiveFailure = archiveAccessFailure();
const QString SearchWindow::kEmptyList = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");
const QString SearchWindow::kWaiting = QStringLiteral("Ricerca schede in corso. Attendere...");
const QString SearchWindow::kPrintFailure =
    QStringLiteral("Attenzione: non è stato possibile completare la stampa del riepilogo.");

// Always returns three lines. buildCriteria and showInstructions fill the three instruction labels
// from texts[0..2]. wordForms changes only the extended rule's second line.
QStringList SearchWindow::instructions(SearchRule rule, bool wordForms) {
    if (rule == SearchRule::Specified)
        return {QStringLiteral("Immettere nei campi prescelti una o più parole consecutive presenti nelle schede da "
                               "trovare e premere il pulsante Cerca."),
                QStringLiteral("Lasciare in bianco tutti gli altri campi."),
                QStringLiteral("Per ogni ricerca è possibile utilizzare uno o più campi contemporaneamente.")};
    return {QStringLiteral("Ricerca estesa: tutte le parole di un campo, in qualsiasi ordine, senza badare ad accenti "
                           "e maiuscole."),
            wordForms ? QStringLiteral("Ogni parola trova anche le sue forme (governo, governi); una parola seguita "
                                       "da * trova le parole che iniziano così.")
                      : QStringLiteral("Le forme delle parole non sono disponibili; una parola seguita da * trova "
                                       "le parole che iniziano così."),
            QStringLiteral("Le parole fra virgolette si cercano consecutive; una parola preceduta da - esclude le "
                           "schede che la contengono.")};
}

// index is zero-based and shown one-based: index 0 of count 3 reads "1 di 3".
QString SearchWindow::yearWaiting(int year, int index, int count) {
    return QStringLiteral("Ricerca nell'archivio del %1 (%2 di %3). Attendere...")
        .arg(yearText(year))
        .arg(index + 1)
        .arg(count);
}

QString SearchWindow::countMessage(qsizetype lines) {
    return QStringLiteral("Il presente riepilogo contiene ") + QString::number(lines) + QStringLiteral(" schede.");
}

namespace {

constexpr int kWindowWidth = 862;
constexpr int kWindowHeight = 560;
constexpr int kPanelWidth = 833;
constexpr int kPanelHeight = 529;

// The criterion boxes: two columns of five rows, box 1 top left, box 2 top right, and so on.
constexpr int kBoxColumns[] = {144, 488};
// These are the tops of the boxes; each caption label sits 24 pixels above its box.
constexpr int kBoxRows[] = {141, 211, 281, 351, 421};
constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 22;

constexpr int kButtonWidth = 150;
constexpr int kButtonTop = 480;
constexpr int kLeftButtonX = 24;
// 833 − 24 − 150 = 659, so the right button keeps the same 24-pixel margin as the left one.
constexpr int kRightButtonX = kPanelWidth - 24 - kButtonWidth;

const QColor kDarkCyan(0x00, 0x8B, 0x8B);
const QColor kCrimson(0xDC, 0x14, 0x3C);

QFont verdana(int points, bool bold = false) {
    return QFont(QStringLiteral("Verdana"), points, bold ? QFont::Bold : QFont::Normal);
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

} // namespace

// m_report is made once here and refilled for every print.
SearchWindow::SearchWindow(const SearchTable& table, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_table(table), m_report(summary::makeReport()) {
    // FormCreate
    setProcessFormats();
    setObjectName(QLatin1String(table.windowClass));
    setWindowTitle(QString::fromUtf8(table.caption));
    setAccessibleName(QString::fromUtf8(table.caption).trimmed());
    setFixedSize(kWindowWidth, kWindowHeight);
    keepOnScreen(this);

    m_panAvvio = addPanel("panAvvio", QStringLiteral("Criteri di ricerca"));
    m_panContainer = addPanel("panContainer", QStringLiteral("Schede trovate"));
    buildCriteria();
    buildResults();
    // Both panels share one geometry, so only one of them is ever shown; the results panel waits
    // for a search.
    m_panContainer->hide();
}

SearchWindow::~SearchWindow() = default;

QFrame* SearchWindow::addPanel(const char* name, const QString& accessibleName) {
    auto* panel = new QFrame(this);
    nameControl(panel, name, accessibleName);
    // The panel is centred in the window: x = (862 − 833) / 2 = 14, y = (560 − 529) / 2 = 15.
    panel->setGeometry((kWindowWidth - kPanelWidth) / 2, (kWindowHeight - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
    // A light shaded sheet over the window's gradient, so the texts stay readable.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255, 255, 255, 225); border: 1px solid #A0A0A0; "
                                        "border-radius: 8px; }")
                             .arg(QLatin1String(name)));
    return panel;
}

QLabel* SearchWindow::addLabel(QWidget* panel, const char* name, const QString& text, int x, int y, int width,
                               int height) {
    auto* label = new QLabel(text, panel);
    nameControl(label, name, text);
    label->setGeometry(x, y, width, height);
    return label;
}

QPushButton* SearchWindow::addButton(QWidget* panel, const char* name, const QString& caption, int x, int y,
                                     int width) {
    auto* button = new QPushButton(caption, panel);
    nameControl(button, name, caption);
    button->setGeometry(x, y, width, 30);
    // No button is the dialog's default: Enter in a box never presses one. A focused button answers
    // Enter itself (eventFilter) and Space as every button does.
    button->setAutoDefault(false);
    button->setDefault(false);
    // The filter lets eventFilter answer Enter on this button and, for Cerca, the mouse press.
    button->installEventFilter(this);
    return button;
}

void SearchWindow::buildCriteria() {
    QWidget* p = m_panAvvio;
    const QFont intro = verdana(9);
    const char* const lines[] = {"lblRigo04", "lblRigo05", "lblRigo06"};
    const QStringList texts = instructions(SearchRule::Specified);
    for (int i = 0; i < 3; ++i) {
        QLabel* line = addLabel(p, lines[i], texts[i], 16, 24 + 22 * i, 801, 20);
        line->setFont(intro);
        m_instructions.append(line);
    }

    for (int i = 0; i < kCriterionBoxCount; ++i) {
        const CriterionBox& c = m_table.boxes[std::size_t(i)];
        // Even boxes go to the left column and odd ones to the right, one row per pair. For
        // example, box index 3 gets x 488 and y 211, and its label is named lblCampo04.
        const int x = kBoxColumns[i % 2];
        const int y = kBoxRows[i / 2];
        const QString caption = QString::fromUtf8(c.caption);
        const QByteArray labelName = QByteArray("lblCampo") + QByteArray::number(i + 1).rightJustified(2, '0');
        QLabel* label = addLabel(p, labelName.constData(), caption, x, y - 24, kBoxWidth, 20);
        label->setFont(verdana(12));

        auto* box = new QLineEdit(p);
        nameControl(box, c.box, caption);
        box->setGeometry(x, y, kBoxWidth, kBoxHeight);
        box->setFont(verdana(12, true));
        // The buddy ties the caption to its box for accessibility and for any mnemonic in the
        // caption.
        label->setBuddy(box);
        addFocusFrame(box);
        m_boxes.append(box);
    }
    // Tab moves through the boxes in their table order, and the same chain is handed to
    // setEnterChain.
    QList<QWidget*> chain(m_boxes.begin(), m_boxes.end());
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    setEnterChain(chain);

    // The extended search: off in a window's first opening, then as the user last left it.
    m_chkEstesa =
        new QCheckBox(QStringLiteral("&Ricerca estesa: accenti, parole in qualsiasi ordine, forme delle parole"), p);
    nameControl(m_chkEstesa, "chkRicercaEstesa", QStringLiteral("Ricerca estesa"));
    m_chkEstesa->setAccessibleDescription(
        QStringLiteral("Cerca senza badare ad accenti e maiuscole, con le parole in qualsiasi ordine e in ogni forma"));
    m_chkEstesa->setGeometry(kBoxColumns[0], kBoxRows[4] + kBoxHeight + 12, 664, 22);
    m_chkEstesa->setFont(verdana(9, true));
    QString cause;
    // A failed read still returns a value, which is used; only the cause is logged.
    m_chkEstesa->setChecked(searchsettings::extendedSearch(&cause));
    if (!cause.isEmpty())
        io::logFailure(cause);
    // The checkbox is set before its toggled signal is connected, so restoring the saved choice
    // does not write it back through extendedToggled.
    showInstructions();
    connect(m_chkEstesa, &QCheckBox::toggled, this, &SearchWindow::extendedToggled);

    // Year controls exist only for a table without its own archive file; m_chkTuttiGliAnni is
    // tested for null below and in btnCercaClick.
    if (!m_table.archiveFile)
        buildYears();

    QPushButton* annulla = addButton(p, "btnAnnulla", QStringLiteral("Chiudi"), kLeftButtonX, kButtonTop, kButtonWidth);
    m_btnAnnulla = annulla;
    m_btnCerca = addButton(p, "btnCerca", QStringLiteral("Cerca"), kRightButtonX, kButtonTop, kButtonWidth);
    if (m_chkTuttiGliAnni) {
        // Interrompi takes Cerca's exact place and is shown only while searchEveryYear runs.
        m_btnInterrompi =
            addButton(p, "btnInterrompi", QStringLiteral("Interrompi"), kRightButtonX, kButtonTop, kButtonWidth);
        m_btnInterrompi->hide();
        // Sets the flag that the per-year callback checks before each year.
        connect(m_btnInterrompi, &QPushButton::clicked, this, [this] { m_stopYears = true; });
    }
    QWidget::setTabOrder(m_boxes.last(), m_chkEstesa);
    QWidget* beforeButtons = m_chkEstesa;
    if (m_chkTuttiGliAnni) {
        QWidget::setTabOrder(m_chkEstesa, m_chkTuttiGliAnni);
        QWidget::setTabOrder(m_chkTuttiGliAnni, m_txtDalAnno);
        QWidget::setTabOrder(m_txtDalAnno, m_txtAlAnno);
        beforeButtons = m_txtAlAnno;
    }
    QWidget::setTabOrder(beforeButtons, annulla);
    QWidget::setTabOrder(annulla, m_btnCerca);
    connect(annulla, &QPushButton::clicked, this, &SearchWindow::btnAnnullaClick);
    connect(m_btnCerca, &QPushButton::clicked, this, &SearchWindow::btnCercaClick);

    // The waiting line fills the gap between the buttons: x 190 to 630, after the left button ends
    // at 174 and before the right one starts at 659.
    m_lblAttendere = addLabel(p, "lblAttendere", kWaiting, 190, kButtonTop + 5, 440, 22);
    nameLiveLabel(m_lblAttendere, "lblAttendere", QStringLiteral("Riga di attesa"));
    m_lblAttendere->setFont(verdana(11, true));
    setTextColour(m_lblAttendere, kDarkCyan);
    m_lblAttendere->hide();

    // These hidden labels only hold state: lblConta the number of filled boxes, lblMemory the mode
    // text read by mode().
    m_lblConta = addLabel(p, "lblConta", QStringLiteral("0"), 640, kButtonTop - 30, 10, 16);
    m_lblConta->hide();
    m_lblMemory = addLabel(p, "lblMemory", QStringLiteral("lblMemory"), 660, kButtonTop - 30, 10, 16);
    m_lblMemory->hide();
}

// The articles window can search every yearly archive of the program folder, or the years from one
// to another, instead of the year open in the editor.
void SearchWindow::buildYears() {
    QWidget* p = m_panAvvio;
    const int y = 92;
    m_chkTuttiGliAnni = new QCheckBox(QStringLiteral("Cerca in &tutti gli anni dell'archivio"), p);
    nameControl(m_chkTuttiGliAnni, "chkTuttiGliAnni", QStringLiteral("Cerca in tutti gli anni"));
    m_chkTuttiGliAnni->setGeometry(kBoxColumns[0], y, 330, 22);
    m_chkTuttiGliAnni->setFont(verdana(9, true));
    // Each year box is captioned with the first word of its accessible name ("dal", "al"). The
    // validator accepts up to four digits, empty included. The box stays disabled until "tutti gli
    // anni" is checked, and the connection keeps its enabled state in step with the checkbox.
    const auto yearBox = [&](const char* label, const char* name, const QString& accessible, int x) {
        QLabel* caption = addLabel(p, label, accessible.section(u' ', 0, 0), x, y + 2, 30, 20);
        caption->setFont(verdana(9));
        auto* box = new QLineEdit(p);
        nameControl(box, name, accessible);
        box->setGeometry(x + 32, y, 60, 22);
        box->setFont(verdana(10, true));
        box->setMaxLength(4);
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
        box->setEnabled(false);
        caption->setBuddy(box);
        connect(m_chkTuttiGliAnni, &QCheckBox::toggled, box, &QWidget::setEnabled);
        return box;
    };
    m_txtDalAnno = yearBox("lblDalAnno", "txtDalAnno", QStringLiteral("dal anno (vuoto: dal primo)"), 488);
    m_txtAlAnno = yearBox("lblAlAnno", "txtAlAnno", QStringLiteral("al anno (vuoto: all'ultimo)"), 488 + 110);
}

// Sorts the problems into unreadable archives and archives read only up to their last whole card,
// one sentence each. With no problems it returns an empty string, which clears lblAvvisi.
QString SearchWindow::yearNotices(const QList<YearProblem>& problems) {
    QStringList skipped;
    QStringList cut;
    for (const YearProblem& p : problems)
        (p.skipped ? skipped : cut).append(yearArchiveName(p.year));
    QStringList notices;
    if (!skipped.isEmpty())
        notices << QStringLiteral("Archivi non leggibili, esclusi dalla ricerca: ") +
                       skipped.join(QStringLiteral(", ")) + u'.';
    if (!cut.isEmpty())
        notices << QStringLiteral("Archivi letti fino all'ultima scheda intera: ") + cut.join(QStringLiteral(", ")) +
                       u'.';
    return notices.join(u' ');
}

bool SearchWindow::searchEveryYear(const QStringList& keys, std::vector<FoundCard>& found) {
    QList<int> years = yearArchivesIn(programFolder());
    // An empty "dal" box means 0 and an empty "al" box means 9999, so the range covers every year.
    // A range typed backwards is swapped rather than refused.
    int from = m_txtDalAnno->text().isEmpty() ? 0 : m_txtDalAnno->text().toInt();
    int to = m_txtAlAnno->text().isEmpty() ? 9999 : m_txtAlAnno->text().toInt();
    if (from > to)
        std::swap(from, to);
    // Only years inside the range, ends included, are searched.
    years.removeIf([&](int y) { return y < from || y > to; });
    QList<YearProblem> problems;
    // Years may take a while each: the waiting line says which one is read, and "Interrompi", in the
    // place of "Cerca", stops the search between two years. Nothing else on the panel answers meanwhile.
    m_stopYears = false;
    m_btnCerca->hide();
    m_btnAnnulla->setEnabled(false);
    m_btnInterrompi->show();
    m_btnInterrompi->setFocus(Qt::OtherFocusReason);
    // Excerpts are gathered only under the extended rule. Before each year the callback updates
    // the waiting line and processes events, so an Interrompi click can set m_stopYears. Returning
    // false stops the search before the next year.
    const bool done = searchYears(programFolder(), years, keys, rule(),
                                  rule() == SearchRule::Extended ? std::optional(ExcerptFields::Hidden) : std::nullopt,
                                  found, problems, [this](int year, int index, int count) {
                                      setLiveText(m_lblAttendere, yearWaiting(year, index, count));
                                      m_lblAttendere->show();
                                      QCoreApplication::processEvents();
                                      return !m_stopYears;
                                  });
    m_btnInterrompi->hide();
    m_btnAnnulla->setEnabled(true);
    m_btnCerca->show();
    setLiveText(m_lblAttendere, kWaiting);
    // Every year's problem is logged, whether or not the search finished.
    for (const YearProblem& p : problems)
        io::logFailure(p.cause);
    // After a stop the criteria panel stays as typed, with focus back on Cerca, and the caller
    // leaves without showing results.
    if (!done) {
        m_lblAttendere->hide();
        m_btnCerca->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The notices are set only after a finished search, just before the results panel appears.
    setLiveText(m_lblAvvisi, yearNotices(problems));
    return true;
}

void SearchWindow::showExcerptOfSelection() {
    const int row = m_lstRecords->selectedRow();
    // The status line follows the selection: it is empty with no selection or when the selected
    // line has no excerpt.
    setLiveText(m_lblStato, row < 0 ? QString() : m_lstRecords->listing()->excerpt(row));
}

void SearchWindow::buildResults() {
    QWidget* p = m_panContainer;
    const QFont intro = verdana(9);
    addLabel(p, "lblRigo01",
             QStringLiteral("Immettere una o più parole consecutive presenti nella scheda in elenco da cercare e "
                            "premere il pulsante Trova."),
             16, 16, 801, 20)
        ->setFont(intro);
    addLabel(p, "lblRigo02",
             QStringLiteral("Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, fare di "
                            "nuovo clic su Trova."),
             16, 38, 801, 20)
        ->setFont(intro);

    m_txtTrova = new QLineEdit(p);
    nameControl(m_txtTrova, "txtTrova", QStringLiteral("Testo da trovare nell'elenco"));
    m_txtTrova->setGeometry(16, 74, 593, 22);
    m_txtTrova->setFont(verdana(12, true));
    QPushButton* trova = addButton(p, "btnTrova", QStringLiteral("Trova"), 16 + 593 + 12, 70, 105);
    connect(trova, &QPushButton::clicked, this, &SearchWindow::btnTrovaClick);
    // txtTrovaKeyDown: Enter moves to "Trova"; every other key is the box's.
    setEnterMovesTo(m_txtTrova, trova);

    m_lstRecords = new RecordList(p);
    nameControl(m_lstRecords, "lstRecords", QStringLiteral("Elenco delle schede trovate"));
    m_lstRecords->setAccessibleDescription(
        QStringLiteral("Invio o un doppio clic sulla riga selezionata richiama i dati della scheda."));
    m_lstRecords->setGeometry(16, 110, 801, 273);
    connect(m_lstRecords, &RecordList::lineDoubleClicked, this, &SearchWindow::lstRecordsDblClick);

    QLabel* rigo03 = addLabel(p, "lblRigo03",
                              QStringLiteral("Per richiamare i dati di una scheda, selezionarla con un doppio clic."),
                              16, 390, 801, 20);
    rigo03->setFont(verdana(10, true));
    setTextColour(rigo03, kCrimson);

    // Under the list: the notices of a search over several years, and the status line that shows
    // where the keys were found in the selected card when its line does not show it.
    m_lblAvvisi = addLabel(p, "lblAvvisi", QString(), 16, 410, 801, 18);
    m_lblAvvisi->setFont(verdana(8));
    nameLiveLabel(m_lblAvvisi, "lblAvvisi", QStringLiteral("Avvisi sugli archivi"));
    m_lblStato = addLabel(p, "lblStato", QString(), 16, 454, 801, 20);
    m_lblStato->setFont(verdana(9));
    // Excerpts come from card text, so they are shown as plain text and never read as rich text.
    m_lblStato->setTextFormat(Qt::PlainText);
    nameLiveLabel(m_lblStato, "lblStato", QStringLiteral("Riga di stato"));
    // RecordList set its model in its constructor, so its selection model exists by this point.
    connect(m_lstRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchWindow::showExcerptOfSelection);

    m_lblTrovate = addLabel(p, "lblTrovate", QStringLiteral("Il presente elenco contiene 0 schede."), 16, 430, 801, 22);
    m_lblTrovate->setFont(verdana(11, true));
    setTextColour(m_lblTrovate, kDarkCyan);
    nameLiveLabel(m_lblTrovate, "lblTrovate", QStringLiteral("Schede trovate"));

    QPushButton* chiudi = addButton(p, "btnChiudi", QStringLiteral("Chiudi"), kLeftButtonX, kButtonTop, kButtonWidth);
    QPushButton* stampa = addButton(p, "btnStampa", QStringLiteral("Stampa"), kRightButtonX, kButtonTop, kButtonWidth);
    connect(chiudi, &QPushButton::clicked, this, &SearchWindow::btnChiudiClick);
    connect(stampa, &QPushButton::clicked, this, &SearchWindow::btnStampaClick);

    // Ctrl+P prints the list while it is on screen.
    stampa->setAccessibleDescription(QStringLiteral("Stampa il riepilogo delle schede in elenco."));
    auto* keys = new CommandKeys(this);
    keys->add(stampa, QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Ctrl+P"));
    keys->keepFrom(m_txtTrova);

    QWidget::setTabOrder(m_txtTrova, trova);
    QWidget::setTabOrder(trova, m_lstRecords);
    QWidget::setTabOrder(m_lstRecords, chiudi);
    QWidget::setTabOrder(chiudi, stampa);
}

SearchRule SearchWindow::rule() const {
    return m_chkEstesa->isChecked() ? SearchRule::Extended : SearchRule::Specified;
}

void SearchWindow::showInstructions() {
    bool wordForms = true;
    if (rule() == SearchRule::Extended) {
        // Under the extended rule a stemmer is built only to learn whether word forms are
        // available. If not, the instructions say so and the stemmer's notice is logged.
        const WordStemmer stemmer;
        wordForms = stemmer.loaded();
        if (!wordForms)
            io::logFailure(stemmer.notice());
    }
    const QStringList texts = instructions(rule(), wordForms);
    // Assumes texts has an entry for each of the three instruction labels.
    for (int i = 0; i < m_instructions.size(); ++i) {
        m_instructions[i]->setText(texts[i]);
        m_instructions[i]->setAccessibleName(texts[i]);
    }
}

void SearchWindow::extendedToggled(bool on) {
    showInstructions();
    QString cause;
    if (!searchsettings::setExtendedSearch(on, &cause))
        io::logFailure(cause); // the choice still holds in this window
}

// An empty path is returned for a table without its own archive file, i.e. the window that
// searches yearly archives.
QString SearchWindow::archivePath() const {
    return m_table.archiveFile ? programFile(QString::fromUtf8(m_table.archiveFile)) : QString();
}

QString SearchWindow::mode() const {
    return text::trimmed(m_lblMemory->text());
}

void SearchWindow::setMode(const QString& mode) {
    m_lblMemory->setText(mode);
}

// ---- window events

void SearchWindow::showEvent(QShowEvent* event) {
    // Only shows requested by the program centre the window and reset it; a spontaneous show from
    // the window system leaves both alone.
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

void SearchWindow::FormShow() {
    m_lastKey.clear();
    m_txtTrova->clear();
    // Each opening starts at the first criterion box, with the Trova key and its memory cleared.
    m_boxes.first()->setFocus(Qt::OtherFocusReason);
}

// m_closing makes FormClose run once even if done is entered again while closing. It is reset
// afterwards so the next opening closes normally.
void SearchWindow::done(int result) {
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
    m_closing = false;
}

void SearchWindow::FormClose() {
    // Emptying the listing drops the card numbers too, so nothing from this search can be recalled
    // after the window closes.
    m_lstRecords->listing()->clear();
    m_lblAttendere->hide();
}

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    // The window is left by its "Chiudi" buttons only; Escape does not close it, and Enter presses
    // nothing that has not the focus.
    if (event->key() == Qt::Key_Escape || isEnterKey(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A black-to-white vertical gradient; the translucent panels are drawn over it.
void SearchWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    // The press is handled before the click, which comes on release, so the waiting line appears
    // first. The event still goes on to the button.
    if (watched == m_btnCerca && event->type() == QEvent::MouseButtonPress)
        btnCercaMouseDown();
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (button && (isEnterKey(key->key()) || key->key() == Qt::Key_Space)) {
            // Enter and Space press a focused button, but not with Shift, Ctrl or Alt held.
            if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                return true;
            // Enter clicks the button once, ignores auto-repeat and is always swallowed.
            if (isEnterKey(key->key())) {
                if (!key->isAutoRepeat())
                    button->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- commands

void SearchWindow::btnCercaMouseDown() {
    m_lblAttendere->show();
    // Painted now: the scan that follows the release keeps the event loop busy.
    m_lblAttendere->repaint();
}

void SearchWindow::btnCercaClick() {
    QStringList keys;
    for (const QLineEdit* box : m_boxes)
        keys.append(box->text());
    // The count of filled boxes is only kept as text in the hidden lblConta.
    m_lblConta->setText(QString::number(filledBoxes(m_table, keys, rule())));

    // The listing is emptied first, so after a failed read it holds nothing from an earlier
    // search.
    m_lstRecords->listing()->clear();
    std::vector<FoundCard> found;
    QString cause;
    if (m_chkTuttiGliAnni && m_chkTuttiGliAnni->isChecked()) {
        if (!searchEveryYear(keys, found))
            return; // stopped: the criteria stay as typed
    } else {
        // The extended rule also collects excerpts with their fields hidden; the specified rule
        // lists lines only.
        const bool read = rule() == SearchRule::Extended
                              ? findCardsWithExcerpts(archivePath(), m_table, keys, rule(), ExcerptFields::Hidden,
                                                      found, OpenMode::CreateMissing, &cause)
                              : findCards(archivePath(), m_table, keys, rule(), found, OpenMode::CreateMissing, &cause);
        // On failure the cause is logged, a plain message is shown and the criteria panel stays.
        if (!read) {
            io::logFailure(cause);
            showMessage(this, MessageKind::Plain, kArchiveFailure);
            return;
        }
        // Only single-archive results are sorted here; a search over several years keeps the order
        // searchYears delivers.
        sortListing(found);
    }
    // Counted before found is moved into the model.
    const qsizetype count = qsizetype(found.size());
    m_lstRecords->listing()->setFound(std::move(found));
    m_lstRecords->showScrollBars();
    setLiveText(m_lblTrovate, countMessage(count));

    // Swaps to the results panel and puts focus in the Trova box, ready for a key.
    m_panContainer->show();
    m_panAvvio->hide();
    m_txtTrova->clear();
    m_txtTrova->setFocus(Qt::OtherFocusReason);
}

// reject goes through done, so FormClose runs here as well.
void SearchWindow::btnAnnullaClick() {
    reject();
}

void SearchWindow::btnChiudiClick() {
    reject();
}

// Prints the list as it stands, in its order, under the window's summary title. Cancelling prints
// nothing; the window stays on its result panel either way.
void SearchWindow::btnStampaClick() {
    // Prints exactly the lines shown, with any year prefix, in listing order.
    summary::fill(*m_report, QString::fromUtf8(m_table.summaryTitle), m_lstRecords->listing()->lines());
    m_report->prepare();
    // Only a failed print shows a message; every other outcome stays silent.
    if (m_report->print(this) == report::PrintOutcome::Failed)
        showMessage(this, MessageKind::Plain, kPrintFailure);
}

void SearchWindow::btnTrovaClick() {
    const QStringList& lines = m_lstRecords->listing()->lines();
    if (lines.isEmpty()) {
        showMessage(this, MessageKind::Plain, kEmptyList);
        return;
    }
    int selected = m_lstRecords->selectedRow();
    // With no selection the first line is selected and the search starts from it.
    if (selected < 0) {
        selected = 0;
        m_lstRecords->selectRow(0);
    }
    const QString typed = m_txtTrova->text();
    // findInList gets the previous key in m_lastKey, which is updated after every click and
    // cleared by FormShow. A row below 0, or the row already selected, leaves the selection
    // unchanged.
    const int row = findInList(lines, selected, typed, m_lastKey);
    if (row >= 0 && row != selected)
        m_lstRecords->selectRow(row);
    m_lastKey = findKey(typed);
}

void SearchWindow::lstRecordsDblClick() {
    const int row = m_lstRecords->selectedRow();
    if (row >= 0) {
        // Each line keeps the number of its card, so the very card that was listed is read again,
        // also where several cards give the same line.
        const qint64 number = m_lstRecords->listing()->cardNumber(row);
        // A line of a search over several years is read again from its own year's archive.
        m_recallYear = m_lstRecords->listing()->cardYear(row);
        // Year 0 means the line came from this window's own archive. Any other year reads that
        // year's file in ReadExisting mode, while the window's own archive is opened with
        // CreateMissing.
        const QString path = m_recallYear ? programFile(yearArchiveName(m_recallYear)) : archivePath();
        QByteArray card;
        QString cause;
        if (readCardAt(path, *m_table.layout, number, card,
                       m_recallYear ? OpenMode::ReadExisting : OpenMode::CreateMissing, &cause))
            deliver(mode(), card, number);
        else
            io::logFailure(cause); // the editor stays as it was; the window closes without a word
    }
    // The dialog closes whether or not the card was read; done then clears the listing.
    accept();
}
