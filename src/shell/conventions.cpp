/*
 * Most behaviours here are small QObjects created with new, parented to the widget they watch and
 * installed as its event filter, so each is destroyed with that widget and callers keep no
 * pointer. The filters mostly watch and let events go on; only the Enter handlers and CommandKeys'
 * own keys consume them. Widgets are marked with dynamic properties, which HoverHints and
 * enterPresses read back.
 */
#include "conventions.h"

#include "picture.h"

#include "core/text.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace {

// Keeps one frame 4 units larger than its box on each side, shown only while the box has the
// focus: a box at (10,10) sized 100x20 gets a frame at (6,6) sized 108x28.
class FocusFrame : public QObject {
public:
    FocusFrame(QWidget* box, QWidget* frame) : QObject(box), m_box(box), m_frame(frame) {
        box->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // The frame lies under its box, so it goes first when their window is destroyed.
        if (!m_frame)
            return false;
        switch (e->type()) {
        case QEvent::FocusIn:
            place();
            m_frame->show();
            break;
        case QEvent::FocusOut:
            m_frame->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Hide:
            m_frame->hide();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place() {
        m_frame->setGeometry(m_box->geometry().adjusted(-4, -4, 4, 4));
        // Stacked right under the box, so only the 4-unit rim shows around it.
        m_frame->stackUnder(m_box);
    }
    QWidget* m_box;
    QPointer<QWidget> m_frame;
};

bool isEnter(const QEvent* e) {
    return e->type() == QEvent::KeyPress && isEnterKey(static_cast<const QKeyEvent*>(e)->key());
}

class EnterMover : public QObject {
public:
    EnterMover(QWidget* box, QWidget* target) : QObject(box), m_target(target) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (!isEnter(e))
            return false;
        // TabFocusReason makes the target react as it does to Tab; a QLineEdit, for one, selects
        // its whole text.
        if (m_target)
            m_target->setFocus(Qt::TabFocusReason);
        // The Enter press is consumed even when the target is gone, so the box itself never sees
        // it.
        return true;
    }

private:
    QPointer<QWidget> m_target;
};

class AddressTrim : public QObject {
public:
    AddressTrim(QLineEdit* box, TrimOn when) : QObject(box), m_box(box) {
        box->installEventFilter(this);
        if (when == TrimOn::Typing)
            QObject::connect(box, &QLineEdit::textEdited, this, [this] { trim(); });
        m_onKeyRelease = when == TrimOn::KeyRelease;
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut || (m_onKeyRelease && e->type() == QEvent::KeyRelease))
            trim();
        return false;
    }

private:
    void trim() {
        const QString t = text::trimmed(m_box->text());
        // setText is called only when trimming changed something, because setText moves the cursor
        // to the end while the user is typing.
        if (t != m_box->text())
            m_box->setText(t);
    }
    QLineEdit* m_box;
    bool m_onKeyRelease = false;
};

// Enter on a focused button presses it once per key press.
class EnterPress : public QObject {
public:
    explicit EnterPress(QAbstractButton* button) : QObject(button), m_button(button) {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (!isEnter(e))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(e);
        // Enter with Shift, Ctrl or Alt passes on untouched.
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        // A repeated or disabled press is consumed without a click, so holding Enter clicks just
        // once.
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        // Consuming the press keeps the button's own key handling from also acting on Enter.
        return true;
    }

private:
    QAbstractButton* m_button;
};

} // namespace

void enterPresses(QAbstractButton* button) {
    // Once per button, however often a window asks.
    if (button->property("foliariumEnterPresses").toBool())
        return;
    // Marked before the filter is created, so later calls from enterPressesButtons or
    // PictureButton add no second filter and no second click.
    button->setProperty("foliariumEnterPresses", true);
    new EnterPress(button);
}

void enterPressesButtons(QWidget* window, const QList<QAbstractButton*>& except) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (except.contains(button))
            continue;
        enterPresses(button);
    }
}

void drawFocusFrame(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Dark blue on the light surfaces, with a yellow line inside it as the boxes' frames have.
    painter.setPen(QPen(QColor(0x1F, 0x3A, 0x6B), 2));
    // A 2-unit pen is centred on its path, so insetting by 1 keeps the whole stroke inside `area`;
    // the dotted line, inset 2.5, lies just inside it on pixel centres.
    painter.drawRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 3, 3);
    painter.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 1, Qt::DotLine));
    painter.drawRoundedRect(QRectF(area).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    painter.restore();
}

QWidget* addFocusFrame(QWidget* box) {
    // The stem drops a leading "txt": txtAutore gives effAutore, while a name without it, such as
    // memNote, gives effmemNote.
    QString stem = box->objectName();
    if (stem.startsWith(QLatin1String("txt")))
        stem = stem.mid(3);
    auto* frame = new QFrame(box->parentWidget());
    frame->setObjectName(QStringLiteral("eff") + stem);
    frame->setAccessibleName(QStringLiteral("Cornice di ") + box->accessibleName());
    // Filled yellow with an outline fading from yellow to white.
    frame->setStyleSheet(
        QStringLiteral("QFrame { background: #FFFF00; border: 2px solid qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #FFFF00, stop:1 #FFFFFF); }"));
    // Clicks on the rim reach the widgets beneath instead of stopping on the frame.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->hide();
    new FocusFrame(box, frame);
    // A box that already has the focus gets no FocusIn, so its frame is shown here.
    if (box->hasFocus())
        frame->show();
    return frame;
}

void setEnterChain(const QList<QWidget*>& chain, bool wrap) {
    for (int i = 0; i < chain.size(); ++i) {
        if (qobject_cast<QPlainTextEdit*>(chain[i]))
            continue; // a memo takes Enter as a line break
        // With a chain of a, b, a memo and c, and wrap on, a goes to b, b goes to the memo, the
        // memo is skipped and c goes back to a; without wrap c gets nothing.
        QWidget* next = i + 1 < chain.size() ? chain[i + 1] : (wrap ? chain.first() : nullptr);
        if (next)
            new EnterMover(chain[i], next);
    }
}

void setEnterMovesTo(QWidget* box, QWidget* target) {
    new EnterMover(box, target);
}

HoverHints::HoverHints(QLabel* panInfo, QObject* parent) : QObject(parent), m_panInfo(panInfo) {}

void HoverHints::addHint(QWidget* control, const QString& hint) {
    control->setProperty("foliariumHint", hint);
    control->setMouseTracking(true);
    control->installEventFilter(this);
    if (control->accessibleDescription().isEmpty())
        control->setAccessibleDescription(hint);
}

void HoverHints::addSurface(QWidget* surface) {
    surface->setProperty("foliariumSurface", true);
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
}

bool HoverHints::eventFilter(QObject* watched, QEvent* event) {
    // Only a real movement of the mouse counts: a window that appears under a resting mouse gets an
    // Enter event, and that must not wipe the status text it starts with.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
        const QVariant hint = watched->property("foliariumHint");
        // A hint takes precedence over a surface mark; a widget marked as neither leaves the
        // status text as it was.
        if (hint.isValid())
            setLiveText(m_panInfo, hint.toString());
        else if (watched->property("foliariumSurface").toBool())
            setLiveText(m_panInfo, QString());
    }
    return false;
}

void installAddressTrim(QLineEdit* box, TrimOn when) {
    new AddressTrim(box, when);
}

void nameControl(QWidget* control, const char* objectName, const QString& accessibleName) {
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName.isEmpty() ? QLatin1String(objectName) : accessibleName);
}

void nameLiveLabel(QLabel* label, const char* objectName, const QString& role) {
    label->setObjectName(QLatin1String(objectName));
    label->setAccessibleDescription(role);
    setLiveText(label, label->text());
}

void setLiveText(QLabel* label, const QString& text) {
    label->setText(text);
    // Text made only of blanks counts as empty: a label showing "  " is announced by its role.
    const QString name = text.trimmed();
    // setAccessibleName tells the screen reader that the name changed.
    label->setAccessibleName(name.isEmpty() ? label->accessibleDescription() : name);
}

PictureButton::PictureButton(const QString& resource, QWidget* parent) : QAbstractButton(parent), m_resource(resource) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    enterPresses(this);
}

void PictureButton::setPicture(const QString& resource) {
    m_resource = resource;
    update();
}

QSize PictureButton::sizeHint() const {
    return {37, 39};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawSvgFitted(p, m_resource, QRectF(rect()));
    // A translucent black layer darkens the picture while it is pressed, before the focus frame is
    // drawn on top.
    if (isDown()) {
        p.fillRect(rect(), QColor(0, 0, 0, 40));
    }
    if (hasFocus())
        drawFocusFrame(p, rect());
}

CommandKeys::CommandKeys(QWidget* window) : QObject(window), m_window(window) {}

void CommandKeys::add(QAbstractButton* command, const QKeySequence& key, const QString& keyName) {
    auto* shortcut = new QShortcut(key, m_window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QPointer<QAbstractButton> target(command);
    connect(shortcut, &QShortcut::activated, this, [this, target] {
        // A dialog open over the window keeps it still, whatever reaches it.
        const QWidget* modal = QApplication::activeModalWidget();
        if (m_paused || !target || (modal && modal != m_window) || !target->isEnabled() || !target->isVisible())
            return;
        target->click();
    });
    m_keys.append(key);
    const QString hint =
        command->accessibleDescription().isEmpty() ? command->accessibleName() : command->accessibleDescription();
    // The tooltip uses the description, or the name when there is none: a command named Salva with
    // key name Ctrl+S shows "Salva (Ctrl+S)".
    command->setToolTip(QStringLiteral("%1 (%2)").arg(hint, keyName));
}

void CommandKeys::keepFrom(QWidget* box) {
    box->installEventFilter(this);
}

bool CommandKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keypad flag is dropped, so a key pressed on the keypad matches the same sequence
        // pressed on the main keys.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // A registered key is refused by the box: an ignored ShortcutOverride lets Qt hand the key
        // to the shortcut, and returning true keeps the box from accepting it.
        if (m_keys.contains(pressed)) {
            // Not the box's: the key goes on to the window's command.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
