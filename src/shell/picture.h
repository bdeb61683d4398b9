#pragma once
// Pictures that only decorate a window (logos, titles), drawn from the program's SVG resources,
// and the steel-blue-to-white background of the password windows.

#include <QLabel>
#include <QString>

class QPainter;
class QWidget;

// A label showing ":/pictures/<picture>.svg" scaled into `geometry`.
QLabel* addPicture(QWidget* parent, const char* objectName, const QString& picture, const QRect& geometry);

// Fills `rect` with a vertical gradient from steel blue at the top to white at the bottom.
void paintSteelBlueGradient(QPainter& painter, const QRect& rect);

// Moves a top-level window to the centre of the screen it is on (or the primary screen).
void centreOnScreen(QWidget* window);
