#pragma once
// How a window designed at a fixed size meets a screen with less room: a work panel shrinks to the
// room it has, keeping its proportions, but never below three quarters of its design, where its
// letters would no longer be read; whatever is still too large scrolls.

#include <QRect>
#include <QSize>

namespace screenfit {

// The smallest scale a work panel is shown at.
inline constexpr double kSmallestScale = 0.75;

// The scale of a panel designed at `design` in `room`: 1 when it fits, else the largest scale at
// which both its width and its height fit, but not below kSmallestScale.
double panelScale(QSize design, QSize room);

// A design rectangle at `scale`: each edge scaled and rounded on its own, so that controls that touch
// in the design still touch.
QRect scaled(const QRect& design, double scale);
QSize scaled(QSize design, double scale);

// The size of a window whose content of `design` scrolls in `room` when it does not fit: each side
// as designed, or the room's when the content is larger; a side that stays whole gains room for the
// scroll bar (`scrollBar` wide) that the other side then needs, as far as the room allows.
QSize scrollingSize(QSize design, QSize room, int scrollBar);

} // namespace screenfit
