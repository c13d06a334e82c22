#pragma once

// The numbers behind one paper piece's look on a stage: how high it floats, how far it
// drifts with the pointer, its two shadows, its edge, its grain and the ink of its marks.

#include "app/paper/QuietStageState.h"
#include "app/style/ColorScheme.h"

#include <QColor>
#include <QPointF>

namespace ostrel {

struct PaperLook {
    struct Shadow {
        double blur = 0;
        QPointF offset;
        double opacity = 0;
    };

    double liftScale = 1;  // k
    double shadowHeight = 0;  // h, points
    QPointF drift;
    double floatUp = 0;  // u, points
    double edgeDepth = 0;  // e, points
    Shadow soft;
    Shadow contact;
    QPointF shadowDrift;

    // `landing` is how far the landing has come (0 before, 1 landed; a spring may pass 1).
    static PaperLook of(double lift, double aloft, const QuietStageState& stage, ColorScheme scheme, bool reduceMotion,
                        double landing = 1);

    static double liftScaleFor(double unit);
    // The grain's opacity factor: fainter on small stages.
    static double grainFactor(double unit);
    static double grainOpacity(double unit, ColorScheme scheme);
    static QColor shadowColor(ColorScheme scheme);
    static double edgeDarkening(ColorScheme scheme);
    static QColor ink(double strength, ColorScheme scheme);
};

}  // namespace ostrel
