#pragma once
// Pictures that only decorate a window (logos, titles), drawn from the program's SVG resources,
// and the steel-blue-to-white background of the password windows.

#include <QLabel>
#include <QPixmap>
#include <QString>

class QPainter;
class QWidget;

// An SVG resource drawn as large as fits in `area`, aspect kept, centred. Nothing for a bad resource.
void drawSvgFitted(QPainter& painter, const QString& resource, const QRectF& area);

// ":/pictures/<picture>.svg" drawn to fit `size` (aspect kept, centred, transparent around it),
// sharp on screens with more than one device pixel per unit.
QPixmap svgPixmap(const QString& picture, const QSize& size, qreal pixelRatio = 1.0);

// A label showing ":/pictures/<picture>.svg" scaled into `geometry`, drawn again at the label's size and
// its screen's pixel ratio whenever either changes, so that it stays sharp at every scale.
QLabel* addPicture(QWidget* parent, const char* objectName, const QString& picture, const QRect& geometry);

// Fills `rect` with a vertical gradient from steel blue at the top to white at the bottom.
void paintSteelBlueGradient(QPainter& painter, const QRect& rect);

// Moves a top-level window to the centre of the screen it is on (or the primary screen).
void centreOnScreen(QWidget* window);
