#pragma once
// Windows on screens with less room than their design: a dialog larger than the room scrolls (or,
// when its controls sit in a layout, shrinks), so that every control can be reached; the work
// windows scale their panel (workwindow.h). Followed again when the window moves to another screen
// or the screen changes.

#include <QMargins>
#include <QScrollArea>
#include <QSize>

class QWidget;

// The frame the window manager draws around a top-level window; a usual title bar and border while it
// is not known yet (before the window is first shown).
QMargins frameMargins(const QWidget* window);

// The room a top-level window has on its screen: the screen's available area in the program's units,
// less the window's frame.
QSize roomOnScreen(const QWidget* window);

// A dialog that scrolls its content, or shrinks, when the room on its screen is smaller than it is.
void keepOnScreen(QWidget* dialog);

// The scroll area that holds a window's content when it does not fit. It takes no keyboard focus and
// leaves the keys to the window's controls and the window (Page Up and Page Down move between cards, not
// the view); the wheel and the scroll bars scroll it, and a control that receives the focus is scrolled
// into view.
class ScreenScroller : public QScrollArea {
    Q_OBJECT
public:
    explicit ScreenScroller(QWidget* parent);
    // Scrolls until `control` (inside the scrolled page) is in view.
    void bringIntoView(QWidget* control);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};
