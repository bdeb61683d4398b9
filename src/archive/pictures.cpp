/*
 * Draws an SVG resource into a transparent pixmap of the given size, scaled with its aspect kept
 * and centred.
 */
#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap svgPixmap(const QString& resource, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    // An unreadable resource leaves the pixmap fully transparent.
    if (renderer.isValid()) {
        QSizeF fit = renderer.defaultSize();
        fit.scale(QSizeF(size), Qt::KeepAspectRatio);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // For a 100x50 picture in 120x120, the fit is 120x60, drawn at y 30.
        renderer.render(&painter, QRectF((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2,
                                         fit.width(), fit.height()));
    }
    return pixmap;
}
