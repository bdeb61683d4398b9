#include "onscreen.h"

#include "core/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    // Before the window manager has framed the window its frame is not known: count a usual one.
    if (margins.isNull() && !(window->windowFlags() & Qt::FramelessWindowHint))
        margins = QMargins(4, 30, 4, 4);
    return margins;
}

QSize roomOnScreen(const QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->availableGeometry().size().shrunkBy(frameMargins(window));
}

ScreenScroller::ScreenScroller(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("scrSchermo"));
    setAccessibleName(QStringLiteral("Contenuto della finestra"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    // The window's own background shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // A control reached with Tab or Enter, or focused by the program, comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now))
            bringIntoView(now);
    });
}

void ScreenScroller::bringIntoView(QWidget* control) {
    // The whole control with its focus frame; its beginning when it is larger than the view.
    const QRect place = QRect(control->mapTo(widget(), QPoint(0, 0)), control->size()).adjusted(-6, -6, 6, 6);
    ensureVisible(place.right(), place.bottom(), 0, 0);
    ensureVisible(place.left(), place.top(), 0, 0);
}

bool ScreenScroller::focusNextPrevChild(bool next) {
    // Tab moves on as anywhere else; the focus change brings the control into view (whole, where the
    // scroll area alone would show only its text cursor).
    return QWidget::focusNextPrevChild(next);
}

void ScreenScroller::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

namespace {

// Follows one dialog: at each showing and each change of its screen, the dialog gets the room it needs
// or, on a smaller screen, a scroll area around its controls.
class DialogFit : public QObject {
public:
    explicit DialogFit(QWidget* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog) {
            switch (event->type()) {
            case QEvent::Show:
                followScreen();
                fit();
                keepInside();
                break;
            case QEvent::Move:
            case QEvent::ScreenChangeInternal:
                if (m_dialog->isVisible()) {
                    fit();
                    // The window manager has framed the window: it is placed again with its frame.
                    if (frameMargins(m_dialog) != m_margins)
                        keepInside();
                }
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void followScreen() {
        QWindow* window = m_dialog->windowHandle();
        if (!window || window == m_window)
            return;
        m_window = window;
        connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) { watch(screen); });
        watch(window->screen());
    }
    void watch(QScreen* screen) {
        disconnect(m_screenChange);
        if (screen)
            m_screenChange = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit(); });
        if (m_dialog->isVisible())
            fit();
    }

    void fit() {
        if (!m_design.isValid()) {
            m_design = m_dialog->size();
            m_fixed = m_dialog->minimumSize() == m_dialog->maximumSize();
        }
        const QSize room = roomOnScreen(m_dialog);
        if (room.isEmpty())
            return;
        if (!m_fixed) {
            // Controls in a layout shrink with the window; their own scroll bars do the rest.
            if (m_dialog->width() > room.width() || m_dialog->height() > room.height()) {
                m_dialog->resize(m_dialog->size().boundedTo(room));
                keepInside();
            }
            return;
        }
        const bool fits = m_design.width() <= room.width() && m_design.height() <= room.height();
        if (fits && !m_scroller)
            return;
        if (!m_scroller)
            wrap();
        const int bar = std::max(m_scroller->verticalScrollBar()->sizeHint().width(),
                                 m_scroller->horizontalScrollBar()->sizeHint().height());
        const QSize size = screenfit::scrollingSize(m_design, room, bar);
        // A side that fits has no scroll bar, not even for a unit of rounding.
        const bool across = m_design.width() > size.width() - (m_design.height() > size.height() ? bar : 0);
        const bool down = m_design.height() > size.height() - (across ? bar : 0);
        m_scroller->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        m_scroller->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (size != m_dialog->size()) {
            m_dialog->setFixedSize(size);
            keepInside();
        }
    }

    // The dialog's controls move, as they are, onto a page of the design size inside a scroll area.
    void wrap() {
        const QList<QWidget*> controls = m_dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QPointer<QWidget> focus = m_dialog->focusWidget();
        m_scroller = new ScreenScroller(m_dialog);
        auto* page = new QWidget(m_dialog);
        page->setObjectName(QStringLiteral("pagSchermo"));
        page->setFixedSize(m_design);
        m_scroller->setWidget(page);
        page->setAutoFillBackground(false);
        for (QWidget* control : controls) {
            if (control->isWindow())
                continue;
            const bool shown = !control->isHidden();
            control->setParent(page);
            if (shown)
                control->show();
        }
        auto* layout = new QGridLayout(m_dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroller, 0, 0);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }

    // A visible dialog whose size changed stays within its screen's available area, frame and all.
    void keepInside() {
        if (!m_dialog->isVisible() || !m_dialog->screen())
            return;
        const QRect area = m_dialog->screen()->availableGeometry();
        m_margins = frameMargins(m_dialog);
        const QRect frame = m_dialog->geometry().marginsAdded(m_margins);
        QPoint at = frame.topLeft();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
        if (at != frame.topLeft())
            m_dialog->move(at);
    }

    QWidget* m_dialog;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_screenChange;
    QSize m_design;
    QMargins m_margins;
    bool m_fixed = false;
    QPointer<ScreenScroller> m_scroller;
};

} // namespace

void keepOnScreen(QWidget* dialog) {
    new DialogFit(dialog);
}
