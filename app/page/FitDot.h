#pragma once

// The small circle in a "How much" segment: filled when the range fits one message, a
// ring when it does not; white on the selected segment's pill. Decoration only.

#include "app/style/ColorScheme.h"

#include <QRectF>

class QPainter;

namespace ostrel::FitDot {

inline constexpr double side = 7;

void paint(QPainter& painter, const QRectF& rect, bool fits, bool onAccent, ColorScheme scheme);

}  // namespace ostrel::FitDot
