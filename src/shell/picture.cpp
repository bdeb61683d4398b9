#include "picture.h"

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

QLabel* addPicture(QWidget* parent, const char* objectName, const QString& picture, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAccessibleName(QLatin1String(objectName));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(svgPixmap(picture, geometry.size(), parent ? parent->devicePixelRatioF() : 1.0));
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
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
