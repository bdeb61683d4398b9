#include "picture.h"

#include "onscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QWidget>

void drawSvgFitted(QPainter& painter, const QString& resource, const QRectF& area) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return;
    QSizeF fit = renderer.defaultSize();
    fit.scale(area.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(area.x() + (area.width() - fit.width()) / 2,
                                     area.y() + (area.height() - fit.height()) / 2, fit.width(), fit.height()));
}

QPixmap svgPixmap(const QString& picture, const QSize& size, qreal pixelRatio) {
    QPixmap pixmap((QSizeF(size) * pixelRatio).toSize());
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        drawSvgFitted(p, QStringLiteral(":/pictures/%1.svg").arg(picture), QRectF(QPointF(0, 0), pixmap.size()));
    }
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

namespace {

// Draws a picture label's SVG again whenever the label's size or its screen's pixel density changes:
// the picture is always drawn at the size it is shown, one pixel of the pixmap to one pixel of the
// screen, so it is never stretched or squeezed after drawing.
class PictureDrawer : public QObject {
public:
    PictureDrawer(QLabel* label, const QString& picture) : QObject(label), m_label(label), m_picture(picture) {
        label->installEventFilter(this);
        draw();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
        case QEvent::Paint:
            draw();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void draw() {
        const QSize size = m_label->contentsRect().size();
        const qreal ratio = m_label->devicePixelRatioF();
        if (size == m_size && ratio == m_ratio)
            return;
        m_size = size;
        m_ratio = ratio;
        m_label->setPixmap(svgPixmap(m_picture, size, ratio));
    }

    QLabel* m_label;
    QString m_picture;
    QSize m_size;
    qreal m_ratio = 0;
};

} // namespace

QLabel* addPicture(QWidget* parent, const char* objectName, const QString& picture, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAccessibleName(QLatin1String(objectName));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("foliariumPicture", picture);
    new PictureDrawer(label, picture);
    return label;
}

void paintSteelBlueGradient(QPainter& painter, const QRect& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, QColor(0x46, 0x82, 0xB4)); // steel blue
    gradient.setColorAt(1.0, Qt::white);
    painter.fillRect(rect, gradient);
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is centred, title bar included, and a window as tall as the room keeps its title bar
    // on the screen.
    const QRect area = screen->availableGeometry();
    QRect frame = QRect(QPoint(0, 0), window->size()).marginsAdded(frameMargins(window));
    frame.moveCenter(area.center());
    window->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}
