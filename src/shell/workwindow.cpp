#include "workwindow.h"

#include "onscreen.h"

#include "core/screenfit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstring>

namespace {

// What a control was designed with, kept on the control when the panel is first scaled.
const char* const kDesignGeometry = "foliariumDesignGeometry";
const char* const kDesignMinimum = "foliariumDesignMinimum";
const char* const kDesignMaximum = "foliariumDesignMaximum";
const char* const kDesignFont = "foliariumDesignFont";
const char* const kDesignFitsText = "foliariumDesignFitsText";

// Controls inside these are placed by hand too, and scale with the panel; the inside of any other
// widget (a text box's viewport, a list's header) is laid out by the widget itself.
bool isPlainContainer(const QWidget* w) {
    const char* kind = w->metaObject()->className();
    return (std::strcmp(kind, "QWidget") == 0 || std::strcmp(kind, "QFrame") == 0) && !w->layout();
}

// A label that shows one line of text (not a picture, not wrapped).
const QLabel* lineOfText(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
        return nullptr;
    return label;
}

QFont scaledFont(QFont font, double scale) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    return font;
}

QSize scaledLimit(QSize limit, double scale) {
    return QSize(limit.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : int(std::lround(limit.width() * scale)),
                 limit.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : int(std::lround(limit.height() * scale)));
}

} // namespace

QRect designGeometry(const QWidget* control) {
    const QVariant design = control->property(kDesignGeometry);
    return design.isValid() ? design.toRect() : control->geometry();
}

WorkWindow::WorkWindow(const QString& caption, QWidget* parent) : QWidget(parent) {
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    // A title that changes (the articles editor names its year) is what a screen reader announces.
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString& title) { setAccessibleName(title.trimmed()); });
    resize(1016, 713);
    setWindowState(Qt::WindowMaximized);
    m_scroller = new ScreenScroller(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("shpContainer"));
    m_panel->setFixedSize(kPanelSize);
    m_scroller->setWidget(m_panel);
    m_panel->setAutoFillBackground(false); // the window's background shows through, as it did without a scroll area
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_scroller, 0, 0);
}

QWidget* WorkWindow::surround() const {
    return m_scroller->viewport();
}

void WorkWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

void WorkWindow::showEvent(QShowEvent* event) {
    followScreen();
    fitPanel();
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void WorkWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window manager's frame becomes known, or the window changed its state.
    if (isVisible())
        fitPanel();
}

bool WorkWindow::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal && isVisible())
        fitPanel();
    return QWidget::event(event);
}

void WorkWindow::followScreen() {
    QWindow* window = windowHandle();
    if (!window || window == m_window)
        return;
    m_window = window;
    const auto watch = [this](QScreen* screen) {
        disconnect(m_screenChange);
        if (screen)
            m_screenChange = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitPanel(); });
        if (isVisible())
            fitPanel();
    };
    connect(window, &QWindow::screenChanged, this, watch);
    watch(window->screen());
}

void WorkWindow::fitPanel() {
    const QSize room = roomOnScreen(this);
    if (room.isEmpty())
        return;
    const double scale = screenfit::panelScale(kPanelSize, room);
    if (scale == m_scale)
        return;
    m_scale = scale;
    setUpdatesEnabled(false);
    if (!m_panel->property(kDesignFont).isValid())
        m_panel->setProperty(kDesignFont, m_panel->font());
    m_panel->setFont(scaledFont(m_panel->property(kDesignFont).value<QFont>(), scale));
    m_panel->setFixedSize(screenfit::scaled(kPanelSize, scale));
    scaleControls(m_panel, scale, QPoint(0, 0), QPoint(0, 0));
    setUpdatesEnabled(true);
}

// Places every control at its design geometry times `scale`, with its letters scaled alike. What a
// control was designed with is read once, the first time the panel scales. Places are scaled in the
// panel's coordinates (`designOrigin` is where `parent` lies in the design, `origin` where it lies now),
// so that a control that ends with its container in the design still ends with it.
void WorkWindow::scaleControls(QWidget* parent, double scale, QPoint designOrigin, QPoint origin) {
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (!w->property(kDesignGeometry).isValid()) {
            w->setProperty(kDesignGeometry, w->geometry());
            w->setProperty(kDesignMinimum, w->minimumSize());
            w->setProperty(kDesignMaximum, w->maximumSize());
            if (w->testAttribute(Qt::WA_SetFont))
                w->setProperty(kDesignFont, w->font());
            if (const QLabel* label = lineOfText(w))
                w->setProperty(kDesignFitsText, label->sizeHint().width() <= label->width());
        }
        const QRect design = w->property(kDesignGeometry).toRect();
        QRect place = screenfit::scaled(design.translated(designOrigin), scale).translated(-origin);
        const QSize minimum = w->property(kDesignMinimum).toSize();
        const QSize maximum = w->property(kDesignMaximum).toSize();
        if (minimum == maximum) {
            w->setFixedSize(place.size());
        } else {
            w->setMinimumSize(scaledLimit(minimum, scale));
            w->setMaximumSize(scaledLimit(maximum, scale));
        }
        w->setGeometry(place);
        const QVariant font = w->property(kDesignFont);
        if (font.isValid())
            w->setFont(scaledFont(font.value<QFont>(), scale));
        // Letters do not shrink exactly with the panel (their sizes come in whole pixels): a line of
        // text that its label held whole in the design gets the room it now needs.
        if (const QLabel* label = lineOfText(w); label && w->property(kDesignFitsText).toBool()) {
            const int missing = label->sizeHint().width() - place.width();
            if (missing > 0) {
                const Qt::Alignment align = label->alignment();
                place.adjust(align & Qt::AlignRight     ? -missing
                             : align & Qt::AlignHCenter ? -missing / 2
                                                        : 0,
                             0,
                             align & Qt::AlignRight     ? 0
                             : align & Qt::AlignHCenter ? missing - missing / 2
                                                        : missing,
                             0);
                w->setGeometry(place);
            }
        }
        if (isPlainContainer(w))
            scaleControls(w, scale, designOrigin + design.topLeft(), origin + place.topLeft());
    }
}
