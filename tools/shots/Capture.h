#pragma once

// How ostrel-shots takes the picture of a screen: built for one scheme over a desktop in the
// other, shown as a window of its own, without a focus ring that no user asked for, once every
// transition it set going has come to rest.

#include "tools/shots/Screen.h"

#include <QDateTime>
#include <QPixmap>

#include <optional>

class QWidget;

namespace ostrel::shots {

// The picture of a widget already built and given its scheme.
QPixmap capture(QWidget& widget);

// The picture of `screen` in `scheme` at `now`; none when the screen builds nothing.
std::optional<QPixmap> picture(const Screen& screen, ColorScheme scheme, const QDateTime& now,
                               std::optional<QSize> windowSize = std::nullopt);

}  // namespace ostrel::shots
