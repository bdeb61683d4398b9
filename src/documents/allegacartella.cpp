/*
 * Lets the user attach up to three files to a card and describe each one. Each slot's "Sfoglia..."
 * copies the chosen file into the attachments folder under a fitted name and shows that name in a
 * read-only box. "Apri" opens the file and the cross clears the name. "Applica e chiudi" writes
 * every slot's name and description into the long-lived editor chosen by the role text, which is
 * held in a hidden label, and then accepts. For the "bibliografie" role, "Leggi testo" runs an
 * ocr::Reader whose queued signals drive a progress window, and a successful read opens
 * TfrmTestoLetto to replace the editor's txtTesto.
 */
#include "allegacartella.h"

#include "archive/recordeditor.h"
#include "core/attachments.h"
#include "core/ocr.h"
#include "core/text.h"
#include "shell/conventions.h"
#include "shell/filedialog.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "shell/onscreen.h"
#include "shell/picture.h"
#include "shell/shellopen.h"
#include "testoletto.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>

#include <memory>

const QString TfrmAllegaCartella::kCaption = QStringLiteral(" Allega file");
const QString TfrmAllegaCartella::kDialogTitle = QStringLiteral("Selezionare il file da allegare:");
const QString TfrmAllegaCartella::kDialogFilter = QStringLiteral("Tutti i file (*.*)");
const QString TfrmAllegaCartella::kOverwriteQuestion =
    QStringLiteral("Attenzione: nella cartella dei documenti allegati è presente un file con lo stesso nome.\r\n\r\n"
                   "Si vuole sovrascrivere il file esistente?");
const QString TfrmAllegaCartella::kCopyFailure =
    QStringLiteral("Attenzione: il sistema non permette di copiare il file nella cartella dei documenti allegati.");
const QString TfrmAllegaCartella::kCopyProgress =
    QStringLiteral("Copia del file nella cartella dei documenti allegati in corso...");

const QString TfrmAllegaCartella::kReadFailure =
    QStringLiteral("Attenzione: non è stato possibile leggere il testo del file \"%1\":\n\n%2.");
const QString TfrmAllegaCartella::kNothingRead =
    QStringLiteral("Nel file \"%1\" non è stato trovato alcun testo da leggere.");
const QString TfrmAllegaCartella::kReadProgress = QStringLiteral("Lettura del testo di \"%1\" in corso...");
const QString TfrmAllegaCartella::kReadPage = QStringLiteral("Lettura del testo di \"%1\": pagina %2 di %3...");

namespace {

// The window's fixed size; the panel is centred by halving each difference: (634 - 609) / 2 = 12
// pixels from the left and (534 - 503) / 2 = 15 from the top.
constexpr int kWidth = 634;
constexpr int kHeight = 534;
constexpr int kPanelWidth = 609;
constexpr int kPanelHeight = 503;
// Three tops, one per slot and 120 pixels apart; each frame is 113 high, so 7 pixels separate one
// frame from the next.
constexpr int kSlotTops[] = {80, 200, 320}; // the frame of each slot; its controls lie below this line
// setMaxLength counts characters, so a description box accepts at most 250 of them.
constexpr int kDescriptionChars = 250;      // the description field's 251 bytes less the zero byte

// Shared by every instance of the window and changed only by setProgressDelay; the copy's report
// callback reads it on each call.
int g_progressDelay = 400; // a copy that takes longer than this shows its progress

// A size of 0 or less keeps the font's default point size, so verdana(0) sets only the family and
// the boldness.
QFont verdana(int points, bool bold = false) {
    QFont font(QStringLiteral("Verdana"));
    if (points > 0)
        font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Builds a control name with a two-digit number: numbered("txtFile", 1) gives "txtFile01" and
// numbered("lblCampo", 10) gives "lblCampo10"; rightJustified only pads, so 100 would stay three
// digits.
QString numbered(const char* stem, int n) {
    return QLatin1String(stem) + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// The slot's human number with the degree sign: slot 0 gives "1°".
QString ordinal(int slot) {
    return QString::number(slot + 1) + QStringLiteral("°");
}

// The rectangle behind a slot: a vertical gradient from light steel blue to white.
class SlotFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xA8, 0xCA, 0xE5));
        g.setColorAt(1, Qt::white);
        p.fillRect(rect(), g);
    }
};

// Where the file dialog starts: the folder of the last file chosen in this run, else the documents.
QString& startFolder() {
    // A function-local static: empty until the first browse, then kept for the whole run and
    // shared by every instance of the window.
    static QString folder;
    return folder;
}

} // namespace

void TfrmAllegaCartella::setProgressDelay(int milliseconds) {
    g_progressDelay = milliseconds;
}

// Without the close, minimise and maximise hints the title bar shows no buttons, so the window
// closes only through its own buttons or Esc.
TfrmAllegaCartella::TfrmAllegaCartella(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("TfrmAllegaCartella"));
    setWindowTitle(kCaption);
    // The caption starts with a space; the accessible name drops it.
    setAccessibleName(kCaption.trimmed());
    setFixedSize(kWidth, kHeight);
    keepOnScreen(this);

    auto* panel = new QWidget(this);
    nameControl(panel, "panContainer", QString());
    panel->setGeometry((kWidth - kPanelWidth) / 2, (kHeight - kPanelHeight) / 2, kPanelWidth, kPanelHeight);

    auto* sfondo = new QFrame(panel);
    nameControl(sfondo, "shpSfondo", QString());
    sfondo->setGeometry(8, 8, 593, 433);
    sfondo->setStyleSheet(QStringLiteral("#shpSfondo { background: #FFFFFF; border: none; }"));

    addPicture(panel, "imgLogo", QStringLiteral("allegati_titolo"), QRect(20, 20, 543, 49))
        ->setAccessibleName(QStringLiteral("File allegati alla scheda corrente"));

    // buildSlot fills m_slots, so it must run before the tab chain below reads each Slot's
    // pointers.
    for (int slot = 0; slot < kSlots; ++slot)
        buildSlot(panel, slot);

    QPushButton* annulla =
        addButton(panel, QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), QRect(312, 456, 126, 32));
    QPushButton* applica =
        addButton(panel, QStringLiteral("btnApplica"), QStringLiteral("Applica e chiudi"), QRect(447, 456, 154, 32));
    connect(annulla, &QPushButton::clicked, this, &TfrmAllegaCartella::btnAnnullaClick);
    connect(applica, &QPushButton::clicked, this, &TfrmAllegaCartella::btnApplicaClick);

    // Only an article has a Testo to read a scan into: the command shows for the articles editor.
    m_leggi = addButton(panel, QStringLiteral("cmdLeggiTesto"), QStringLiteral("Leggi testo"), QRect(8, 456, 140, 32));
    const QString leggiHint = QStringLiteral("Legge il testo di un file allegato acquisito da scanner (immagine PNG, "
                                             "JPEG o TIFF, oppure PDF) per correggerlo e metterlo nel testo "
                                             "dell'articolo.");
    m_leggi->setToolTip(leggiHint);
    m_leggi->setAccessibleDescription(leggiHint);
    // Visibility and the enabled state are both set later by setRole, and the enabled state again
    // whenever a slot's file name changes.
    m_leggi->setEnabled(false);
    m_leggi->hide();
    connect(m_leggi, &QPushButton::clicked, this, &TfrmAllegaCartella::cmdLeggiTestoClick);

    // Never shown: it only holds the role text that setRole writes and readableSlots and
    // btnApplicaClick read back.
    m_lblMemory = new QLabel(panel);
    nameControl(m_lblMemory, "lblMemory", QString());
    m_lblMemory->hide();

    // Keyboard order: each slot's name, "Sfoglia...", "Apri" and description, then the two buttons.
    QWidget* previous = nullptr;
    // Links each control to the one before it; `previous` is null until the first call, so the
    // first control gets no link.
    auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const Slot& s : m_slots) {
        chain(s.file);
        chain(s.cancella);
        chain(s.sfoglia);
        chain(s.apri);
        chain(s.desc);
    }
    chain(applica);
    chain(annulla);
    chain(m_leggi); // the articles' own command comes last
    // A focused button answers Enter (only its own key: Enter in a box presses nothing); Esc closes
    // the window as "Annulla" does.
    enterPressesButtons(this);
}

// Every button gets the same setup: a name for lookup and accessibility, the default Verdana size
// and a hand cursor.
QPushButton* TfrmAllegaCartella::addButton(QWidget* parent, const QString& name, const QString& caption,
                                           const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    nameControl(button, name.toLatin1().constData(), caption);
    button->setGeometry(geometry);
    button->setFont(verdana(0));
    button->setCursor(Qt::PointingHandCursor);
    // Enter in a description box presses nothing: only a click or the focused button's own keys do.
    button->setAutoDefault(false);
    return button;
}

// Lays out slot `slot` (0-based) from kSlotTops[slot]. The lblCampo labels run two per slot, so
// slot 0 gets lblCampo01 and 02 and slot 2 gets 05 and 06.
void TfrmAllegaCartella::buildSlot(QWidget* panel, int slot) {
    const int top = kSlotTops[slot];
    const int n = slot + 1;
    Slot& s = m_slots[size_t(slot)];

    auto* frame = new SlotFrame(panel);
    nameControl(frame, numbered("shpFile", n).toLatin1().constData(), QString());
    frame->setGeometry(16, top, 577, 113);

    const QString fileCaption = QStringLiteral("Nome %1 file allegato:").arg(ordinal(slot));
    auto* fileLabel = new QLabel(fileCaption, panel);
    nameControl(fileLabel, numbered("lblCampo", 2 * n - 1).toLatin1().constData(), fileCaption);
    fileLabel->setFont(verdana(12));
    fileLabel->setGeometry(28, top + 10, 450, 18);

    s.file = new QLineEdit(panel);
    nameControl(s.file, numbered("txtFile", n).toLatin1().constData(), fileCaption);
    s.file->setGeometry(28, top + 28, 338, 22);
    // Read-only: the name comes only from Sfoglia, setSlot or the clear button, and each of these
    // fires textChanged.
    s.file->setReadOnly(true);
    s.file->setFont(verdana(0, true));
    QPalette grey = s.file->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    s.file->setPalette(grey);
    fileLabel->setBuddy(s.file);

    s.cancella = new PictureButton(QStringLiteral(":/pictures/allegati_cancella.svg"), panel);
    nameControl(s.cancella, numbered("imgCancella", n).toLatin1().constData(),
                QStringLiteral("Rimuovi il %1 file allegato").arg(ordinal(slot)));
    s.cancella->setAccessibleDescription(s.cancella->accessibleName() + QStringLiteral(" dalla scheda."));
    s.cancella->setToolTip(s.cancella->accessibleDescription());
    s.cancella->setGeometry(370, top + 28, 22, 22);

    // Apri starts disabled; txtFileChange enables it once the name box holds non-blank text.
    s.sfoglia = addButton(panel, numbered("btnSfoglia", n), QStringLiteral("Sfoglia..."), QRect(400, top + 24, 86, 28));
    s.apri = addButton(panel, numbered("btnApri", n), QStringLiteral("Apri"), QRect(494, top + 24, 86, 28));
    s.apri->setEnabled(false);

    const QString descCaption = QStringLiteral("Descrizione %1 file allegato:").arg(ordinal(slot));
    auto* descLabel = new QLabel(descCaption, panel);
    nameControl(descLabel, numbered("lblCampo", 2 * n).toLatin1().constData(), descCaption);
    descLabel->setFont(verdana(12));
    descLabel->setGeometry(28, top + 60, 450, 18);

    s.desc = new QLineEdit(panel);
    nameControl(s.desc, numbered("txtDesc", n).toLatin1().constData(), descCaption);
    s.desc->setGeometry(28, top + 78, 552, 22);
    s.desc->setFont(verdana(12, true));
    s.desc->setMaxLength(kDescriptionChars);
    descLabel->setBuddy(s.desc);

    // Each lambda captures its slot index by value, so the shared handlers know which slot fired.
    // textChanged also fires on setText and clear, so programmatic changes update the buttons too.
    connect(s.file, &QLineEdit::textChanged, this, [this, slot] { txtFileChange(slot); });
    connect(s.sfoglia, &QPushButton::clicked, this, [this, slot] { btnSfogliaClick(slot); });
    connect(s.apri, &QPushButton::clicked, this, [this, slot] { btnApriClick(slot); });
    connect(s.cancella, &QAbstractButton::clicked, this, [this, slot] { imgCancellaClick(slot); });
}

// The reading button shows only for "bibliografie", compared after trimming. Its enabled state is
// worked out again here, because names set before the role found readableSlots empty.
void TfrmAllegaCartella::setRole(const QString& role) {
    m_lblMemory->setText(role);
    m_leggi->setVisible(text::trimmed(role) == QLatin1String("bibliografie"));
    m_leggi->setEnabled(!readableSlots().isEmpty());
}

// `slot` must be from 0 to kSlots - 1. Setting the name fires textChanged, so Apri and Leggi testo
// follow it.
void TfrmAllegaCartella::setSlot(int slot, const QString& fileName, const QString& description) {
    m_slots[size_t(slot)].file->setText(text::trimmed(fileName));
    m_slots[size_t(slot)].desc->setText(text::trimmed(description));
}

void TfrmAllegaCartella::txtFileChange(int slot) {
    const Slot& s = m_slots[size_t(slot)];
    s.apri->setEnabled(!text::isBlank(s.file->text()));
    m_leggi->setEnabled(!readableSlots().isEmpty());
}

// A cancelled dialog returns an empty path and changes nothing. Any chosen file moves the start
// folder to its folder, even when the copy then fails.
void TfrmAllegaCartella::btnSfogliaClick(int slot) {
    if (startFolder().isEmpty()) {
        // The Documents folder when the user has one; the dialog would offer a missing one as a file name.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        startFolder() = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    const QString source = chooseFile(this, {kDialogTitle, kDialogFilter, startFolder()});
    if (source.isEmpty())
        return;
    const QFileInfo chosen(source);
    startFolder() = chosen.absolutePath();
    // The card names the copy, so the copy gets a name the card can hold.
    const QString name = attachments::fittedName(chosen.fileName());
    // The slot shows the name only when copyIntoFolder returns true, which includes keeping a file
    // of that name already in the folder.
    if (copyIntoFolder(chosen.absoluteFilePath(), name))
        m_slots[size_t(slot)].file->setText(name);
}

// Checks, in order, the name, the folder and any file already at the target, then copies with a
// progress callback. `failed` logs the cause, tells the user and returns false, so each early exit
// is one line.
bool TfrmAllegaCartella::copyIntoFolder(const QString& source, const QString& name) {
    auto failed = [this](const QString& cause) {
        qWarning("attachment not copied: %s", qUtf8Printable(cause));
        showMessage(this, MessageKind::Plain, kCopyFailure);
        return false;
    };
    if (!attachments::isPlainFileName(name))
        return failed(QStringLiteral("%1: no file name").arg(source));
    const QString folder = attachments::folder();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("%1: cannot be created").arg(folder));
    const QString target = folder + name;
    const QFileInfo existing(target);
    if (existing.exists()) {
        // The file picked from the attachments folder itself: it is already there.
        if (attachments::sameFile(source, target))
            return true;
        if (existing.isDir())
            return failed(QStringLiteral("%1: a folder is in its place").arg(target));
        // Any answer but No goes on; No keeps the file already there, which the slot then names.
        if (showMessage(this, MessageKind::Confirmation, kOverwriteQuestion) == Answer::No)
            return true;
    }

    // The progress window opens at the first report call made after g_progressDelay milliseconds
    // have passed; a quicker copy never shows it.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    bool cancelled = false;
    // Returns true while no window is shown; once one is shown, it returns false from the moment
    // "Annulla" has been pressed.
    auto report = [&](qint64 copied, qint64 total) {
        if (!progress && clock.elapsed() >= g_progressDelay) {
            progress = std::make_unique<QProgressDialog>(kCopyProgress, QStringLiteral("Annulla"), 0, 1000, this);
            progress->setObjectName(QStringLiteral("prgCopia"));
            progress->setWindowTitle(kCaption);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            progress->show();
        }
        if (!progress)
            return true;
        // Progress in thousandths: 250 of 1000 bytes gives 250. An unknown or zero total gives 0,
        // and the product is computed in qint64.
        progress->setValue(total > 0 ? int(copied * 1000 / total) : 0);
        // Keeps the windows painted and lets the user press "Annulla".
        QApplication::processEvents();
        cancelled = progress->wasCanceled();
        return !cancelled;
    };
    QString error;
    const bool copied = attachments::copyFile(source, target, report, &error);
    // The window is closed before any failure message appears.
    progress.reset();
    if (copied)
        return true;
    return cancelled ? false : failed(error); // a copy the user stopped needs no word
}

void TfrmAllegaCartella::btnApriClick(int slot) {
    const QString name = text::trimmed(m_slots[size_t(slot)].file->text());
    // A name from a card written elsewhere may point anywhere: only a plain file name is opened.
    if (!attachments::isPlainFileName(name)) {
        qWarning("attachment not opened: \"%s\" is not a file name", qUtf8Printable(name));
        return;
    }
    TMisc::Open(QLatin1Char('"') + attachments::folder() + name + QLatin1Char('"'));
}

// Only the name is cleared: the description stays, and no file is deleted here. textChanged then
// disables Apri.
void TfrmAllegaCartella::imgCancellaClick(int slot) {
    m_slots[size_t(slot)].file->clear();
}

// The target editor is chosen by the trimmed role. An unknown role, or a target that is not a
// RecordEditor, writes nothing and leaves the window open. Otherwise the fields lblFile01 to 03
// and lblDesc01 to 03 receive the trimmed texts.
void TfrmAllegaCartella::btnApplicaClick() {
    const QString role = text::trimmed(m_lblMemory->text());
    QWidget* target = nullptr;
    if (role == QLatin1String("bibliografie"))
        target = longLived().bibliografie;
    else if (role == QLatin1String("testate"))
        target = longLived().testate;
    auto* editor = qobject_cast<RecordEditor*>(target);
    if (!editor)
        return;
    for (int slot = 0; slot < kSlots; ++slot) {
        const Slot& s = m_slots[size_t(slot)];
        editor->setFieldText(numbered("lblFile", slot + 1), text::trimmed(s.file->text()));
        editor->setFieldText(numbered("lblDesc", slot + 1), text::trimmed(s.desc->text()));
    }
    accept();
}

void TfrmAllegaCartella::btnAnnullaClick() {
    reject();
}

// Empty unless the role is "bibliografie"; otherwise lists, in slot order, each slot whose trimmed
// name is a plain file name that ocr::isReadable accepts.
QList<int> TfrmAllegaCartella::readableSlots() const {
    QList<int> readable;
    if (text::trimmed(m_lblMemory->text()) != QLatin1String("bibliografie"))
        return readable; // a source card has no Testo
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString name = text::trimmed(m_slots[size_t(slot)].file->text());
        if (attachments::isPlainFileName(name) && ocr::isReadable(name))
            readable.append(slot);
    }
    return readable;
}

// One readable slot is read at once and none does nothing; two or more get a popup menu below the
// button.
void TfrmAllegaCartella::cmdLeggiTestoClick() {
    const QList<int> readable = readableSlots();
    if (readable.size() == 1) {
        leggiTesto(readable.first());
        return;
    }
    if (readable.isEmpty())
        return;
    // Several scans attached: a menu asks which one, by its slot and name.
    if (m_menuLeggi)
        m_menuLeggi->deleteLater();
    m_menuLeggi = new QMenu(this);
    m_menuLeggi->setObjectName(QStringLiteral("mnuLeggiTesto"));
    m_menuLeggi->setAccessibleName(QStringLiteral("File allegato da leggere"));
    for (int slot : readable) {
        // Gives entries such as "&2 - 2° file: scan.pdf", where the "&" makes the slot number the
        // entry's access key.
        QAction* action =
            m_menuLeggi->addAction(QStringLiteral("&%1 - %2 file: %3")
                                       .arg(slot + 1)
                                       .arg(ordinal(slot), text::trimmed(m_slots[size_t(slot)].file->text())));
        action->setObjectName(numbered("actLeggi", slot + 1));
        connect(action, &QAction::triggered, this, [this, slot] { leggiTesto(slot); });
    }
    // popup does not block; the chosen action calls leggiTesto with the slot it captured.
    m_menuLeggi->popup(m_leggi->mapToGlobal(QPoint(0, m_leggi->height())));
}

// Refuses a name that is not a plain, readable file, and any request while a reading runs, so the
// single Reader serves one file at a time. The Reader is created on first use and kept, with its
// signals queued.
void TfrmAllegaCartella::leggiTesto(int slot) {
    const QString name = text::trimmed(m_slots[size_t(slot)].file->text());
    if (!attachments::isPlainFileName(name) || !ocr::isReadable(name) || (m_reader && m_reader->isRunning()))
        return;
    if (!m_reader) {
        m_reader = new ocr::Reader(this);
        // Queued: the progress window's own event handling never runs inside the reader's steps.
        connect(m_reader, &ocr::Reader::progress, this, &TfrmAllegaCartella::readingProgress, Qt::QueuedConnection);
        connect(m_reader, &ocr::Reader::finished, this, &TfrmAllegaCartella::readingFinished, Qt::QueuedConnection);
    }
    // Set before start so the failure message, the page labels and readingFinished all name this
    // file.
    m_reading = name;
    QString error;
    if (!m_reader->start(attachments::folder() + name, &error)) {
        showMessage(this, MessageKind::Warning, kReadFailure.arg(name, error));
        return;
    }
    // The reading runs on while this window stays painted; "Annulla" stops it.
    auto* progress = new QProgressDialog(kReadProgress.arg(name), QStringLiteral("Annulla"), 0, 0, this);
    progress->setObjectName(QStringLiteral("prgLeggiTesto"));
    progress->setAccessibleName(QStringLiteral("Lettura del testo"));
    progress->setWindowTitle(kCaption);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    connect(progress, &QProgressDialog::canceled, this, &TfrmAllegaCartella::readingCancelled);
    // A non-null m_progressLeggi marks a reading in flight; readingFinished ignores a result when
    // it is null.
    m_progressLeggi = progress;
    progress->show();
}

// `page` counts from 1: page 3 of 10 sets value 2 in a range of 10, so the bar shows the pages
// already done. A page count of zero or less keeps the busy bar.
void TfrmAllegaCartella::readingProgress(int page, int pages) {
    if (!m_progressLeggi || pages <= 0)
        return;
    m_progressLeggi->setLabelText(kReadPage.arg(m_reading).arg(page).arg(pages));
    m_progressLeggi->setRange(0, pages);
    m_progressLeggi->setValue(page - 1);
}

// Asks the Reader to stop and drops the progress window.
void TfrmAllegaCartella::readingCancelled() {
    if (m_reader)
        m_reader->cancel();
    if (m_progressLeggi)
        m_progressLeggi->deleteLater();
    m_progressLeggi = nullptr; // a result already on its way finds no reading to finish
}

// Closes the progress window first. Then a failure shows the Reader's error, an empty text reports
// that nothing was found, and otherwise TfrmTestoLetto opens with the read text and the editor's
// current txtTesto.
void TfrmAllegaCartella::readingFinished(bool ok) {
    if (!m_progressLeggi)
        return; // cancelled meanwhile
    m_progressLeggi->hide();
    m_progressLeggi->deleteLater();
    m_progressLeggi = nullptr;
    if (!ok) {
        showMessage(this, MessageKind::Warning, kReadFailure.arg(m_reading, m_reader->error()));
        return;
    }
    if (m_reader->text().isEmpty()) {
        showMessage(this, MessageKind::Information, kNothingRead.arg(m_reading));
        return;
    }
    // The articles editor is used whatever the role; when it is missing, the reading ends without
    // a message.
    auto* editor = qobject_cast<RecordEditor*>(longLived().bibliografie);
    if (!editor)
        return;
    auto* window =
        new TfrmTestoLetto(m_reading, m_reader->text(), editor->fieldValue(QStringLiteral("txtTesto")), this);
    // WA_DeleteOnClose frees the window once it closes; open() returns at once, and the window is
    // modal to this one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The new Testo goes into the editor's box; the card changes in the archive when the user saves it.
    connect(window, &QDialog::accepted, this,
            [editor, window] { editor->setFieldText(QStringLiteral("txtTesto"), window->result()); });
    window->open();
}

// Fills the whole window with a grey-to-white gradient; the panel's white frame and the slot
// frames paint over it.
void TfrmAllegaCartella::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xEB, 0xE9, 0xE9));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}

// Centres only on a show the program asks for, not on one the window system sends, such as a
// restore from minimised.
void TfrmAllegaCartella::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        centreOnScreen(this);
    QDialog::showEvent(event);
}
