/*
 * Fits a fixed-size design into less room: panelScale picks one scale, the scaled overloads apply
 * it to rectangles and sizes, and scrollingSize sizes a scrolling window.
 */
#include "screenfit.h"

#include <algorithm>
#include <cmath>

namespace screenfit {

double panelScale(QSize design, QSize room) {
    if (design.isEmpty())
        return 1.0;
    // Design 1000x800 in room 900x700 gives 0.9 and 0.875, so 0.875; room 600x800 gives 0.6,
    // raised to 0.75; larger rooms are cut to 1.
    const double across = double(room.width()) / design.width();
    const double down = double(room.height()) / design.height();
    return std::clamp(std::min(across, down), kSmallestScale, 1.0);
}

QRect scaled(const QRect& design, double scale) {
    if (scale == 1.0)
        return design;
    const int left = int(std::lround(design.left() * scale));
    const int top = int(std::lround(design.top() * scale));
    // The far edge is scaled, not the width: left 3, width 3 at 0.75 spans 2 to 5, and a neighbour
    // starting at 6 also starts at 5.
    const int right = int(std::lround((design.left() + design.width()) * scale));
    const int bottom = int(std::lround((design.top() + design.height()) * scale));
    return QRect(left, top, right - left, bottom - top);
}

QSize scaled(QSize design, double scale) {
    return scaled(QRect(QPoint(0, 0), design), scale).size();
}

QSize scrollingSize(QSize design, QSize room, int scrollBar) {
    QSize size = design.boundedTo(room);
    if (design.height() > room.height() && design.width() <= room.width())
        size.setWidth(std::min(design.width() + scrollBar, room.width()));
    if (design.width() > room.width() && design.height() <= room.height())
        size.setHeight(std::min(design.height() + scrollBar, room.height()));
    return size;
}

} // namespace screenfit
