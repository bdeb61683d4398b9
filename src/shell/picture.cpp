#include "picture.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QWidget>

QLabel* addPicture(QWidget* parent, const char* objectName, const QString& picture, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAccessibleName(QLatin1String(objectName));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(picture));
    if (renderer.isValid()) {
        const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
        QSizeF size = renderer.defaultSize();
        size.scale(QSizeF(geometry.size()), Qt::KeepAspectRatio);
        QPixmap pixmap((size * ratio).toSize());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        p.end();
        pixmap.setDevicePixelRatio(ratio);
        label->setPixmap(pixmap);
    }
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
