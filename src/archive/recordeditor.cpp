#include "recordeditor.h"

#include "core/cardhistory.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "core/text.h"
#include "shell/conventions.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "shell/picture.h"
#include "versionswindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <utility>

#include <exception>

const QString RecordEditor::kEmptyArchive = QStringLiteral("L'archivio non contiene nessuna scheda.");
const QString RecordEditor::kArchiveFailure = archiveAccessFailure();
const QString RecordEditor::kCardAdded = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString RecordEditor::kCardOverwritten =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString RecordEditor::kReady = QStringLiteral("Pronto per archiviare una nuova scheda...");
QString memoCutWarning(const QString& field, int limit) {
    return QStringLiteral("Attenzione: il campo \"%1\" può contenere al massimo %2 caratteri (ogni a capo ne "
                          "occupa due). Del testo incollato è stata inserita solo la parte che vi rientra.")
        .arg(field)
        .arg(limit);
}

const QString RecordEditor::kWaitingForLock =
    QStringLiteral("Salvataggio in attesa: l'archivio è in uso su un'altra postazione. Attendere che venga "
                   "rilasciato oppure annullare il salvataggio.");
const QString RecordEditor::kSaveAbandoned =
    QStringLiteral("Salvataggio annullato: l'archivio era in uso su un'altra postazione. La scheda corrente non è "
                   "stata salvata in archivio.");
const QString RecordEditor::kNoVersionsNewCard =
    QStringLiteral("La scheda corrente non è ancora stata inserita in archivio: non ha versioni precedenti.");
const QString RecordEditor::kNoVersions = QStringLiteral(
    "La scheda corrente non ha versioni precedenti: non è stata modificata dopo essere stata inserita in archivio.");
const QString RecordEditor::kVersionRestored =
    QStringLiteral("Versione precedente ripristinata: salvare la scheda per conservarla in archivio.");
const QString RecordEditor::kSaveWithoutLocks = QStringLiteral(
    "Attenzione: il disco su cui si trova la cartella del programma non permette di riservare l'archivio durante "
    "il salvataggio, quindi non protegge dalle modifiche fatte nello stesso momento da più postazioni, che "
    "possono far perdere delle schede.\r\n\r\nSi vuole salvare comunque, senza questa protezione, fino alla "
    "chiusura del programma?");
const QString RecordEditor::kChangedElsewhere =
    QStringLiteral("Attenzione: questa scheda è stata modificata da un'altra postazione dopo essere stata "
                   "visualizzata.\r\n\r\nSi vuole sovrascriverla con i dati presenti a video?");

QString RecordEditor::duplicateQuestion(const CardLayout& layout, qint64 twin) {
    const QByteArrayView type(layout.typeName);
    const QString same = type == "TSchedaArticolo"
                             ? QStringLiteral("una scheda con lo stesso titolo, la stessa data di pubblicazione e "
                                              "la stessa testata")
                         : type == "TSchedaAutore" ? QStringLiteral("la scheda di un autore con lo stesso nome")
                                                   : QStringLiteral("la scheda di una testata con lo stesso nome");
    return QStringLiteral("Attenzione: in archivio è già presente %1 (scheda %2).\r\n\r\nSi vuole inserire "
                          "comunque la nuova scheda?")
        .arg(same)
        .arg(twin);
}

namespace {

const QString kWebDefault = QStringLiteral("https://");

// A memo's text as the card will hold it: the document's own characters, so a no-break space stays
// one (the plain-text conversion would make it a blank), with its paragraph breaks as line breaks.
QString memoText(const QPlainTextEdit* memo) {
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// A memo that holds no more than its card field keeps: width - 1 bytes as the card stores them
// (Windows-1252, a line break as CR LF). Typing beyond is refused; of a paste or a drop it takes in
// what fits and says what was left out.
class MemoBox : public QPlainTextEdit {
public:
    MemoBox(const FieldSpec& field, const QString& caption, QWidget* parent)
        : QPlainTextEdit(parent), m_field(field), m_caption(caption) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QString typed;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            typed = QStringLiteral("\n");
        else if (isPrintable(event->text()) && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            typed = event->text();
        if (!typed.isEmpty() && room() < fieldBytes(typed, m_field)) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString commit = event->commitString();
        const qsizetype fits = fittingLength(commit, room(), m_field);
        if (fits < commit.size()) {
            QInputMethodEvent shortened(event->preeditString(), event->attributes());
            shortened.setCommitString(commit.left(fits), event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&shortened);
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText())
            return;
        const QString text = source->text();
        const qsizetype fits = fittingLength(text, room(), m_field);
        textCursor().insertText(text.left(fits));
        ensureCursorVisible();
        if (fits < text.size())
            showMessage(window(), MessageKind::Warning, memoCutWarning(m_caption, m_field.width - 1));
    }

private:
    static bool isPrintable(const QString& text) {
        if (text.isEmpty())
            return false;
        for (QChar c : text)
            if (c.unicode() < 32 || c.unicode() == 127)
                return false;
        return true;
    }
    // The bytes still free, counting the selection as gone (what is typed or pasted replaces it).
    qsizetype room() const {
        const qsizetype held = fieldBytes(memoText(this), m_field);
        const qsizetype selected = fieldBytes(textCursor().selectedText(), m_field);
        return std::max<qsizetype>(0, m_field.width - 1 - (held - selected));
    }

    const FieldSpec& m_field;
    QString m_caption;
};

// The tool strip: six white groups, and the commands on them.
struct StripGroup {
    const char* name;
    int x, width;
};
constexpr StripGroup kGroups[] = {
    {"shpControlli01", 16, 133},  {"shpControlli02", 153, 162}, {"shpControlli03", 320, 162},
    {"shpControlli04", 487, 224}, {"shpControlli05", 716, 164}, {"shpControlli06", 884, 95},
};
constexpr int kStripTop = 16;
constexpr int kStripHeight = 58; // y 16 to 73

struct StripCommand {
    const char* control;
    const char* picture;
    int x, y;
    bool wide;
    const char* name; // what a screen reader calls it; the hint is its description
    const char* hint;
    QKeyCombination key; // its keyboard shortcut, Qt::Key_unknown for none
    const char* keyName; // the key as the tooltip reads it
};
// cmdCartella's picture and hint, and cmdEsci's place, come from the editor's design. Left to right,
// which is also their order after the fields for the Tab key.
constexpr StripCommand kCommands[] = {
    {"cmdNuovo", "nuovo.svg", 24, 26, false, "Nuova scheda",
     "Predisponi la schermata per l'inserimento di una nuova scheda.", Qt::CTRL | Qt::Key_N, "Ctrl+N"},
    {"cmdSalva", "salva.svg", 64, 26, false, "Salva", "Salva la scheda corrente in archivio.", Qt::CTRL | Qt::Key_S,
     "Ctrl+S"},
    {"cmdTrova", "trova.svg", 104, 26, false, "Trova", "Trova una scheda in archivio.", Qt::CTRL | Qt::Key_F, "Ctrl+F"},
    {"cmdCartella", nullptr, 160, 28, true, nullptr, nullptr, Qt::Key_unknown, nullptr},
    {"cmdWord", "rtf.svg", 327, 28, true, "Esporta in RTF", "Esporta la scheda corrente in formato RTF.",
     Qt::Key_unknown, nullptr},
    {"cmdPrimo", "primo.svg", 497, 26, false, "Prima scheda", "Visualizza la prima scheda in archivio.",
     Qt::CTRL | Qt::Key_Home, "Ctrl+Inizio"},
    {"cmdIndietro", "indietro.svg", 539, 26, false, "Scheda precedente", "Visualizza la scheda precedente in archivio.",
     Qt::CTRL | Qt::Key_PageUp, "Ctrl+Pag Su"},
    {"cmdAvanti", "avanti.svg", 625, 26, false, "Scheda successiva", "Visualizza la scheda successiva in archivio.",
     Qt::CTRL | Qt::Key_PageDown, "Ctrl+Pag Giù"},
    {"cmdUltimo", "ultimo.svg", 667, 26, false, "Ultima scheda", "Visualizza l'ultima scheda in archivio.",
     Qt::CTRL | Qt::Key_End, "Ctrl+Fine"},
    {"cmdExcel", "excel.svg", 724, 28, true, "Esporta in Excel",
     "Esporta tutte le schede in archivio in un file di Microsoft Excel.", Qt::CTRL | Qt::Key_E, "Ctrl+E"},
    {"cmdGuida", "guida.svg", 892, 26, false, "Guida", "Visualizza la pagina della guida sensibile al contesto.",
     Qt::Key_F1, "F1"},
    {"cmdEsci", "esci.svg", 0, 26, false, "Esci", "Esci da questa schermata di lavoro.", Qt::Key_unknown, nullptr},
};

} // namespace

namespace {

// The clicks on a window held back while a command there waits in the event loop: a click on a command
// would start it inside the one that waits. Only `open` (when given) answers. (Closing the window
// while a save waits gives the save up: the editor sees to that.)
class ClickHold : public QObject {
public:
    explicit ClickHold(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~ClickHold() override { qApp->removeEventFilter(this); }
    ClickHold(const ClickHold&) = delete;
    ClickHold& operator=(const ClickHold&) = delete;
    void setOpen(QWidget* open) { m_open = open; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* widget = qobject_cast<QWidget*>(watched);
            return widget && widget->window() == m_window &&
                   !(m_open && (widget == m_open || m_open->isAncestorOf(widget)));
        }
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
    QPointer<QWidget> m_open;
};

} // namespace

// While a save waits for the archive's lock: nothing shows for about a second (a lock is usually
// released at once); then the waiting line appears over the status line with its "Annulla" button,
// the rest of the window is held still, and the user may give up with the button or Esc.
class RecordEditor::LockWait : public QObject {
public:
    explicit LockWait(RecordEditor* editor) : m_editor(editor), m_clicks(editor) {
        m_editor->m_lockWait = this;
        // The wait runs the event loop: the command keys and the clicks stay still until the save is
        // over (typing into a field goes on: it does not touch the card being saved).
        m_editor->m_keys->setPaused(true);
    }
    ~LockWait() override {
        hide();
        m_editor->m_keys->setPaused(false);
        m_editor->m_lockWait = nullptr;
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // The lock's question, asked every 50 ms while another workstation holds it.
    bool keepWaiting() {
        if (!m_clock.isValid())
            m_clock.start();
        if (!m_shown && m_clock.elapsed() >= 1000)
            show();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        return !m_givenUp;
    }
    std::function<bool()> question() {
        return [this] { return keepWaiting(); };
    }
    // The lock is taken or the wait is over: the window is as it was before the save.
    void finish() { hide(); }
    void giveUp() { m_givenUp = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_givenUp = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show() {
        m_shown = true;
        m_focus = QApplication::focusWidget();
        // Only the waiting line answers: a second save, a move to another card or the exit would
        // act on a card that is still being saved.
        for (QWidget* child : m_editor->panel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != m_editor->m_attesa && child->isEnabled()) {
                child->setEnabled(false);
                m_disabled.append(child);
            }
        }
        m_editor->m_attesa->show();
        m_editor->m_attesa->raise();
        m_clicks.setOpen(m_editor->m_attesa);
        m_editor->m_cmdAnnullaAttesa->installEventFilter(this);
        m_editor->m_attesa->installEventFilter(this);
        m_connection = connect(m_editor->m_cmdAnnullaAttesa, &QPushButton::clicked, this, [this] { m_givenUp = true; });
        m_editor->m_cmdAnnullaAttesa->setFocus(Qt::OtherFocusReason);
    }
    void hide() {
        if (!m_shown)
            return;
        m_shown = false;
        disconnect(m_connection);
        m_editor->m_cmdAnnullaAttesa->removeEventFilter(this);
        m_editor->m_attesa->removeEventFilter(this);
        m_editor->m_attesa->hide();
        m_clicks.setOpen(nullptr);
        for (QWidget* child : std::as_const(m_disabled))
            if (child)
                child->setEnabled(true);
        if (m_focus)
            m_focus->setFocus(Qt::OtherFocusReason);
    }

    RecordEditor* m_editor;
    ClickHold m_clicks;
    QElapsedTimer m_clock;
    bool m_shown = false;
    bool m_givenUp = false;
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focus;
    QMetaObject::Connection m_connection;
};

RecordEditor::RecordEditor(const EditorDesign& design, QWidget* parent)
    : WorkWindow(QString::fromUtf8(design.caption), parent), m_design(design), m_session(QString(), *design.layout) {
    setObjectName(QLatin1String(design.objectName));
    // FormCreate: the program's formats and the length limits of the boxes (set in buildFields).
    setProcessFormats();
    buildFrame();
    buildFields();
    buildToolStrip();
    buildLockWait();
}

void RecordEditor::buildLockWait() {
    m_attesa = new QFrame(panel());
    nameControl(m_attesa, "panAttesa", QStringLiteral("Attesa dell'archivio"));
    m_attesa->setGeometry(16, 642, 963, 32);
    m_attesa->setStyleSheet(QStringLiteral("#panAttesa { background: #FFF4C2; border: 1px solid #C9A227; }"));
    m_lblAttesa = new QLabel(kWaitingForLock, m_attesa);
    nameLiveLabel(m_lblAttesa, "lblAttesa", QStringLiteral("Attesa dell'archivio"));
    m_lblAttesa->setGeometry(10, 0, 820, 32);
    m_lblAttesa->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblAttesa->setFont(QFont(QStringLiteral("Tahoma"), 10));
    m_lblAttesa->setWordWrap(true);
    m_cmdAnnullaAttesa = new QPushButton(QStringLiteral("Annulla"), m_attesa);
    nameControl(m_cmdAnnullaAttesa, "cmdAnnullaAttesa", QStringLiteral("Annulla il salvataggio"));
    m_cmdAnnullaAttesa->setAccessibleDescription(kWaitingForLock);
    m_cmdAnnullaAttesa->setGeometry(840, 3, 116, 26);
    enterPresses(m_cmdAnnullaAttesa);
    m_attesa->hide();
}

void RecordEditor::buildFrame() {
    QWidget* p = panel();
    p->setAttribute(Qt::WA_StyledBackground);
    p->setStyleSheet(QStringLiteral("#shpContainer { background: #DCE4F0; }"));

    // The status line: hover hints of the commands.
    auto* band = new QFrame(p);
    nameControl(band, "shpInfo", QString());
    band->setGeometry(16, 642, 963, 32);
    band->setStyleSheet(QStringLiteral("#shpInfo { background: #3030DD; border: none; }"));
    m_panInfo = new QLabel(kReady, band);
    nameLiveLabel(m_panInfo, "panInfo", QStringLiteral("Riga di stato"));
    m_panInfo->setGeometry(10, 0, 943, 32);
    m_panInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_panInfo->setFont(QFont(QStringLiteral("Tahoma"), 12));
    m_panInfo->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: transparent; }"));
    m_panInfo->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (const StripGroup& g : kGroups) {
        auto* group = new QFrame(p);
        nameControl(group, g.name, QString());
        group->setGeometry(g.x, kStripTop, g.width, kStripHeight);
        group->setStyleSheet(
            QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid #A9B8D0; border-radius: 4px; }")
                .arg(QLatin1String(g.name)));
    }

    auto* fieldsBack = new QFrame(p);
    nameControl(fieldsBack, "shpSfondoCampi", QString());
    fieldsBack->setGeometry(104, 80, 784, 554);
    fieldsBack->setStyleSheet(
        QStringLiteral("#shpSfondoCampi { background: #F4F7FB; border: 1px solid #A9B8D0; border-radius: 4px; }"));

    // The two tall decorative columns either side of the fields.
    QLabel* left = addPicture(p, "icoAutori01", QStringLiteral("editor_colonna"), QRect(16, 80, 84, 554));
    QLabel* right = addPicture(p, "icoAutori02", QStringLiteral("editor_colonna"), QRect(892, 80, 87, 554));

    m_hints = new HoverHints(m_panInfo, this);
    for (QWidget* surface : {static_cast<QWidget*>(this), surround(), p, static_cast<QWidget*>(fieldsBack),
                             static_cast<QWidget*>(left), static_cast<QWidget*>(right)})
        m_hints->addSurface(surface);
    for (const StripGroup& g : kGroups)
        m_hints->addSurface(p->findChild<QWidget*>(QLatin1String(g.name)));
}

void RecordEditor::buildFields() {
    QWidget* p = panel();
    const QFont boxFont(QStringLiteral("Verdana"), 12, QFont::Bold);
    const QFont captionFont(QStringLiteral("Verdana"), 9);
    QList<QWidget*> chain;
    for (const EditorField& f : m_design.fields) {
        const FieldSpec* cardField = layout().fieldByControl(QString::fromLatin1(f.control));
        Q_ASSERT(cardField && cardField->memo == f.memo);
        const QString caption = QString::fromUtf8(f.caption);

        auto* label = new QLabel(caption, p);
        // The caption label bears the field's stem: titAutore for txtAutore.
        const QByteArray captionName = "tit" + QByteArray(f.control + 3);
        nameControl(label, captionName.constData(), caption);
        label->setFont(captionFont);
        label->setGeometry(f.x, f.y - 19, f.width, 17);

        QWidget* box;
        if (f.memo) {
            QString name = caption;
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            auto* memo = new MemoBox(*cardField, name, p);
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            memo->setTabChangesFocus(true);
            box = memo;
        } else {
            auto* line = new QLineEdit(p);
            // The typing limit: what the field keeps with its zero byte. A longer text put in by the
            // program (setFieldText) raises it until the user shortens the text again.
            const int limit = cardField->width - 1;
            line->setMaxLength(limit);
            connect(line, &QLineEdit::textEdited, line,
                    [line, limit] { line->setMaxLength(std::max(limit, int(line->text().size()))); });
            if (f.centred)
                line->setAlignment(Qt::AlignCenter);
            box = line;
        }
        nameControl(box, f.control, caption);
        box->setFont(boxFont);
        box->setGeometry(f.x, f.y, f.width, f.height);
        addFocusFrame(box);
        label->setBuddy(box);
        chain.append(box);
    }
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    setEnterChain(chain);

    // The attachment fields of the card live in hidden labels.
    for (const FieldSpec& f : layout().fields)
        if (QByteArrayView(f.control).startsWith("lbl"))
            addHiddenLabel(f.control);
}

void RecordEditor::buildToolStrip() {
    QWidget* p = panel();
    m_keys = new CommandKeys(this);
    for (const EditorField& f : m_design.fields)
        m_keys->keepFrom(control(f.control));
    for (const StripCommand& c : kCommands) {
        const bool cartella = qstrcmp(c.control, "cmdCartella") == 0;
        const QString picture =
            QStringLiteral(":/pictures/editor_") + QLatin1String(cartella ? m_design.cartellaPicture : c.picture);
        const QString hint = QString::fromUtf8(cartella ? m_design.cartellaHint : c.hint);
        auto* button = new PictureButton(picture, p);
        nameControl(button, c.control, QString::fromUtf8(cartella ? m_design.cartellaName : c.name));
        const int x = qstrcmp(c.control, "cmdEsci") == 0 ? m_design.esciX : c.x;
        button->setGeometry(x, c.y, c.wide ? 148 : 37, c.wide ? 32 : 39);
        m_hints->addHint(button, hint);
        button->setToolTip(hint);
        if (c.key.key() != Qt::Key_unknown)
            m_keys->add(button, QKeySequence(c.key), QString::fromUtf8(c.keyName));
    }
    auto connectCommand = [this](const char* name, void (RecordEditor::*slot)()) {
        auto* button = panel()->findChild<PictureButton*>(QLatin1String(name));
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    connectCommand("cmdNuovo", &RecordEditor::cmdNuovoClick);
    connectCommand("cmdSalva", &RecordEditor::cmdSalvaClick);
    connectCommand("cmdTrova", &RecordEditor::cmdTrovaClick);
    connectCommand("cmdCartella", &RecordEditor::cmdCartellaClick);
    connectCommand("cmdWord", &RecordEditor::cmdWordClick);
    connectCommand("cmdPrimo", &RecordEditor::cmdPrimoClick);
    connectCommand("cmdIndietro", &RecordEditor::cmdIndietroClick);
    connectCommand("cmdAvanti", &RecordEditor::cmdAvantiClick);
    connectCommand("cmdUltimo", &RecordEditor::cmdUltimoClick);
    connectCommand("cmdExcel", &RecordEditor::cmdExcelClick);
    connectCommand("cmdGuida", &RecordEditor::cmdGuidaClick);
    connectCommand("cmdEsci", &RecordEditor::cmdEsciClick);

    m_posizione = new QLabel(p);
    nameLiveLabel(m_posizione, "lblPosizione", QStringLiteral("Numero della scheda"));
    m_posizione->setGeometry(576, 34, 47, 24);
    m_posizione->setAlignment(Qt::AlignCenter);
    m_posizione->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));

    // The card's earlier versions: a small picture above the card number, and Ctrl+H.
    const QString versioniHint = QStringLiteral("Visualizza le versioni precedenti della scheda corrente (Ctrl+H).");
    auto* versioni =
        static_cast<QAbstractButton*>(addFieldButton("cmdVersioni", "editor_versioni.svg", 592, 17, versioniHint));
    versioni->resize(16, 16);
    connect(versioni, &QAbstractButton::clicked, this, &RecordEditor::cmdVersioniClick);
    m_keys->add(versioni, QKeySequence(Qt::CTRL | Qt::Key_H), QStringLiteral("Ctrl+H"));
    versioni->setToolTip(versioniHint); // the hint names its key already
}

// The fields in their order, then the commands of the tool strip left to right, then the small
// buttons beside the fields in reading order. Called when the window is shown: the articles and
// sources editors add their field buttons after the common frame is built.
void RecordEditor::arrangeTabOrder() {
    QList<QWidget*> order;
    for (const EditorField& f : m_design.fields)
        order.append(control(f.control));
    QList<PictureButton*> strip, beside;
    for (PictureButton* b : panel()->findChildren<PictureButton*>())
        (b->y() < kStripTop + kStripHeight ? strip : beside).append(b);
    std::stable_sort(strip.begin(), strip.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    std::stable_sort(beside.begin(), beside.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget* w : strip)
        order.append(w);
    for (QWidget* w : beside)
        order.append(w);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget* RecordEditor::addFieldButton(const char* control, const char* picture, int x, int y, const QString& hint) {
    auto* button = new PictureButton(QStringLiteral(":/pictures/") + QLatin1String(picture), panel());
    nameControl(button, control, hint);
    button->setGeometry(x, y, 22, 22);
    m_hints->addHint(button, hint);
    button->setToolTip(hint);
    return button;
}

QLabel* RecordEditor::addHiddenLabel(const char* control) {
    auto* label = new QLabel(panel());
    nameControl(label, control, QString());
    label->hide();
    return label;
}

QWidget* RecordEditor::control(const char* name) const {
    return panel()->findChild<QWidget*>(QLatin1String(name));
}

QLineEdit* RecordEditor::lineEdit(const char* name) const {
    return panel()->findChild<QLineEdit*>(QLatin1String(name));
}

QWidget* RecordEditor::firstField() const {
    return control(m_design.fields.front().control);
}

// ---- the card between form and buffer

void RecordEditor::setFieldText(const QString& name, const QString& value) {
    QWidget* w = panel()->findChild<QWidget*>(name);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // A card written elsewhere can fill a field to its width with no zero byte: it is shown whole.
        const FieldSpec* f = layout().fieldByControl(name);
        line->setMaxLength(std::max(f ? f->width - 1 : line->maxLength(), int(value.size())));
        line->setText(value);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        memo->setPlainText(memoFromStored(value));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    }
}

QString RecordEditor::fieldValue(const QString& name) const {
    QWidget* w = panel()->findChild<QWidget*>(name);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memoText(memo);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return QString();
}

QByteArray RecordEditor::cardFromForm() const {
    QByteArray card = blankCard(layout());
    for (const FieldSpec& f : layout().fields)
        ::setFieldText(card, f, fieldValue(QLatin1String(f.control)));
    return card;
}

void RecordEditor::showCard(const QByteArray& card, qint64 number) {
    for (const FieldSpec& f : layout().fields)
        setFieldText(QLatin1String(f.control), fieldText(card, f));
    m_session.show(card, number);
    setPosition(m_session.number());
}

CardSession& RecordEditor::session() {
    m_session.setArchivePath(archivePath());
    return m_session;
}

QString RecordEditor::positionText() const {
    return m_posizione->text();
}

void RecordEditor::setPosition(qint64 number) {
    setLiveText(m_posizione, number > 0 ? QString::number(number) : QString());
}

// ---- commands

void RecordEditor::cmdVersioniClick() {
    const qint64 number = m_session.number();
    if (number <= 0) {
        showMessage(this, MessageKind::Information, kNoVersionsNewCard);
        return;
    }
    QList<cardhistory::Version> versions;
    QString cause;
    if (!cardhistory::versions(archivePath(), layout().size, number, &versions, &cause)) {
        io::logFailure(cause);
        showMessage(this, MessageKind::Error, kArchiveFailure);
        return;
    }
    if (versions.isEmpty()) {
        showMessage(this, MessageKind::Information, kNoVersions);
        return;
    }
    auto* window = new TfrmVersioni(layout(), m_design.fields, number, std::move(versions), this);
    // The version goes into the form under the card's number; the bytes the save compares with the
    // file stay those of the card as shown, so saving it is an ordinary overwrite.
    connect(window, &TfrmVersioni::restore, this, [this, number](const QByteArray& card) {
        const QByteArray shown = m_session.shownCard();
        showCard(card, number);
        m_session.show(shown, number);
        setLiveText(m_panInfo, kVersionRestored);
    });
    window->open();
}

void RecordEditor::AzzeraScheda() {
    for (const EditorField& f : m_design.fields)
        setFieldText(QLatin1String(f.control), QString());
    if (m_design.webAddress)
        setFieldText(QStringLiteral("txtSito"), kWebDefault);
    for (const FieldSpec& f : layout().fields)
        if (QByteArrayView(f.control).startsWith("lbl"))
            setFieldText(QLatin1String(f.control), QString());
    m_session.clear();
    setPosition(0);
    firstField()->setFocus(Qt::OtherFocusReason);
}

void RecordEditor::cmdNuovoClick() {
    AzzeraScheda();
}

void RecordEditor::cmdSalvaClick() {
    QWidget* first = firstField();
    if (text::isBlank(fieldValue(first->objectName()))) {
        showMessage(this, MessageKind::Warning, QString::fromUtf8(m_design.firstFieldWarning));
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QByteArray card = cardFromForm();
    LockWait wait(this);
    CardSession::Questions questions;
    questions.keepWaiting = wait.question();
    questions.overwriteChanged = [this, &wait] {
        wait.finish();
        return showMessage(this, MessageKind::Confirmation, kChangedElsewhere) == Answer::Yes;
    };
    questions.saveUnlocked = [this, &wait] {
        wait.finish();
        return showMessage(this, MessageKind::Confirmation, kSaveWithoutLocks) == Answer::Yes;
    };
    questions.addDuplicate = [this, &wait](qint64 twin) {
        wait.finish();
        return showMessage(this, MessageKind::Confirmation, duplicateQuestion(layout(), twin)) == Answer::Yes;
    };
    CardSession::Saved saved = CardSession::Saved::Declined;
    QString cause;
    const bool ok = session().save(card, questions, &saved, &cause);
    wait.finish();
    if (!ok) {
        // Nothing on the form changes: the card keeps its number, or stays a new card.
        io::logFailure(cause);
        showMessage(this, MessageKind::Plain, kArchiveFailure);
        return;
    }
    switch (saved) {
    case CardSession::Saved::Declined:
        return; // the user keeps the other workstation's card; the form stays as it is
    case CardSession::Saved::GaveUp:
        // The user stopped waiting for another workstation: nothing was written, the form stays.
        showMessage(this, MessageKind::Plain, kSaveAbandoned);
        return;
    case CardSession::Saved::Added:
    case CardSession::Saved::Overwritten:
        break;
    }
    setPosition(m_session.number());
    showMessage(this, MessageKind::Information, saved == CardSession::Saved::Added ? kCardAdded : kCardOverwritten);
}

void RecordEditor::navigate(CardSession::Move move) {
    CardSession::Moved moved = CardSession::Moved::Stayed;
    QString cause;
    if (!session().move(move, &moved, &cause)) {
        io::logFailure(cause);
        showMessage(this, MessageKind::Error, kArchiveFailure);
        return;
    }
    if (moved == CardSession::Moved::Empty) {
        // Next forgets a card number that the empty archive no longer holds.
        setPosition(m_session.number());
        showMessage(this, MessageKind::Information, kEmptyArchive);
        return;
    }
    if (moved == CardSession::Moved::Shown)
        showCard(m_session.shownCard(), m_session.number());
}

void RecordEditor::cmdPrimoClick() {
    navigate(CardSession::Move::First);
}
void RecordEditor::cmdIndietroClick() {
    navigate(CardSession::Move::Previous);
}
void RecordEditor::cmdAvantiClick() {
    navigate(CardSession::Move::Next);
}
void RecordEditor::cmdUltimoClick() {
    navigate(CardSession::Move::Last);
}
void RecordEditor::cmdEsciClick() {
    close();
}

// Closing the window while a save waits for the lock gives up the save first: the window stays, so
// the user learns that the card was not saved.
void RecordEditor::closeEvent(QCloseEvent* event) {
    if (m_lockWait) {
        m_lockWait->giveUp();
        event->ignore();
        return;
    }
    WorkWindow::closeEvent(event);
}

void RecordEditor::FormShow() {
    arrangeTabOrder();
    AzzeraScheda();
}

void RecordEditor::FormClose() {
    handOver(this, longLived().avvio);
}
