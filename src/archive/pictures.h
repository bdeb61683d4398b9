#pragma once
// Pictures of the archive windows, drawn from the program's SVG resources.

#include <QPixmap>
#include <QSize>
#include <QString>

// The picture scaled to fit `size` (aspect kept, centred on a transparent ground).
QPixmap svgPixmap(const QString& resource, const QSize& size);
