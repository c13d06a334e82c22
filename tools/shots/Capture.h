#pragma once

// How ostrel-shots takes the picture of a screen: shown as a window of its own, without a
// focus ring that no user asked for, once every transition it set going has come to rest.

#include <QPixmap>

class QWidget;

namespace ostrel::shots {

QPixmap capture(QWidget& widget);

}  // namespace ostrel::shots
