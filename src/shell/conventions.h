#pragma once
// Small behaviours every window shares: focus frames, Enter-key chains, hover hints in the status
// line, address boxes that never keep blanks at their ends, and pictures that act as buttons.

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QString>

class QLabel;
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

// A picture that acts as a button: hand cursor, no keyboard focus, drawn from an SVG resource.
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
