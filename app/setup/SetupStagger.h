#pragma once

// The entrance of a setup page's blocks: block n fades in and rises 8 pixels into place
// min(n, 5) × 0.04 s after the page comes on screen, on the scene spring; with motion
// reduced all only fade in, together.

#include <QObject>

class QWidget;

namespace ostrel {

struct SetupStagger {
    static constexpr double rise = 8;
    // The delay of block `index`, in seconds.
    static double delay(int index, bool reduceMotion);
    // Lets `block` fade in as block `index` of its page the first time it is shown.
    static void enter(QWidget* block, int index);
};

}  // namespace ostrel
