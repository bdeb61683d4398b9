#pragma once
// Small behaviours every window shares: focus frames, Enter-key chains, hover hints in the status
// line, address boxes that never keep blanks at their ends, and pictures that act as buttons.

#include <QAbstractButton>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QPainter;
class QLineEdit;

// Enter, from the main keyboard or the keypad.
inline bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A yellow frame 4 units larger than the box on every side, lying behind it, named "eff" + the box's
// stem (effAutore for txtAutore), hidden until the box has the focus. Follows the box when it moves.
QWidget* addFocusFrame(QWidget* box);

// Enter in each box moves the focus to the next one; the last goes back to the first when `wrap`.
// A memo (QPlainTextEdit) in a chain takes Enter as a line break, so the chain stops there.
void setEnterChain(const QList<QWidget*>& chain, bool wrap = true);
// Enter in `box` moves the focus to `target` (a button, for example); nothing else happens.
void setEnterMovesTo(QWidget* box, QWidget* target);

// Hover hints: moving over a command writes its hint into the status text; moving over a background
// surface empties it; anything else leaves it alone.
class HoverHints : public QObject {
    Q_OBJECT
public:
    HoverHints(QLabel* panInfo, QObject* parent);
    void addHint(QWidget* control, const QString& hint);
    void addSurface(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_panInfo;
};

// Address boxes: the text is replaced by its trimmed form at each typed character (Typing) or at each
// key release (KeyRelease), and when the box loses the focus.
enum class TrimOn { Typing, KeyRelease };
void installAddressTrim(QLineEdit* box, TrimOn when);

// Gives a control its control name and the name screen readers announce.
void nameControl(QWidget* control, const char* objectName, const QString& accessibleName);

// Labels whose text changes while the window is open (a count, the card number, a status or waiting
// line): their accessible name follows the text, so a screen reader hears what the screen shows.
// While such a label shows nothing it is announced by its role (its accessible description).
void nameLiveLabel(QLabel* label, const char* objectName, const QString& role);
// Sets the text of a label named with nameLiveLabel, and its accessible name with it.
void setLiveText(QLabel* label, const QString& text);

// A focused button is pressed by Enter as by Space: once per key press (a held key repeats nothing),
// and not with Shift, Ctrl or Alt held.
void enterPresses(QAbstractButton* button);
// Every push button of `window` answers Enter that way, except those in `except` (the password change
// window's OK, which Enter never presses).
void enterPressesButtons(QWidget* window, const QList<QAbstractButton*>& except = {});

// The keyboard focus drawn on a picture that acts as a button: a frame just inside its edge.
void drawFocusFrame(QPainter& painter, const QRect& area);

// A picture that acts as a button: hand cursor, drawn from an SVG resource. It takes the keyboard
// focus by Tab (a click leaves the focus where it was, in the box being typed in), shows a frame while
// it has it, and runs on Enter or Space.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString& resource, QWidget* parent = nullptr);
    void setPicture(const QString& resource);
    const QString& picture() const { return m_resource; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_resource;
};

// The keyboard shortcuts of a window's commands. Each runs its command as a click would, once per key
// press (a held key repeats nothing), only while the window is the one in front (never under a dialog)
// and the command can be used; the command's tooltip names the key. The text boxes registered with
// keepFrom leave these keys to the commands (a box would take Ctrl+Home for itself).
class CommandKeys : public QObject {
    Q_OBJECT
public:
    explicit CommandKeys(QWidget* window);
    // `keyName` is how the key reads in the tooltip, in Italian: "Ctrl+Pag Su".
    void add(QAbstractButton* command, const QKeySequence& key, const QString& keyName);
    void keepFrom(QWidget* box);
    QList<QKeySequence> keys() const { return m_keys; }
    // While the window is busy with a command that waits (a save waiting for the archive), its keys
    // do nothing: a second save or a move must not start inside the first.
    void setPaused(bool paused) { m_paused = paused; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QList<QKeySequence> m_keys;
    bool m_paused = false;
};
