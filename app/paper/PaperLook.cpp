/*
 * Turns a piece's height and the stage's size, raise and pointer into the numbers it is drawn
 * with. The height is worked out first, and the drift and both shadows are multiples of it, so
 * they change together. Inputs that are not finite are replaced before they reach a clamp or a
 * product.
 */
#include "app/paper/PaperLook.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

double PaperLook::liftScaleFor(double unit)
{
    // A unit of 0.48 gives 1; 0.6 and above stay at 1.25, 0.24 and below at 0.5.
    return std::clamp(finiteOr(unit, 0) / 0.48, 0.5, 1.25);
}

double PaperLook::grainFactor(double unit)
{
    return std::clamp(finiteOr(unit, 0) / 0.45, 0.3, 1.0);
}

double PaperLook::grainOpacity(double unit, ColorScheme scheme)
{
    return (scheme == ColorScheme::dark ? 0.7 : 0.9) * grainFactor(unit);
}

QColor PaperLook::shadowColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(0, 0, 0) : QColor::fromRgbF(0.24f, 0.16f, 0.08f);
}

double PaperLook::edgeDarkening(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? 0.4 : 0.16;
}

QColor PaperLook::ink(double strength, ColorScheme scheme)
{
    const double s = std::clamp(finiteOr(strength, 0), 0.0, 1.0);
    if (scheme == ColorScheme::dark)
        return QColor::fromRgbF(1, 1, 1, static_cast<float>(s * 0.55));
    return QColor::fromRgbF(0.24f, 0.17f, 0.10f, static_cast<float>(s));
}

PaperLook PaperLook::of(double lift, double aloft, const QuietStageState& stage, ColorScheme scheme,
                        bool reduceMotion, double landing)
{
    PaperLook look;
    const bool dark = scheme == ColorScheme::dark;
    lift = finiteOr(lift, 0);
    aloft = finiteOr(aloft, 0);
    landing = finiteOr(landing, 1);
    look.liftScale = liftScaleFor(stage.unit);
    // A piece with no lift of its own takes no part in the stage's raise.
    const double bonus = lift > 0 ? finiteOr(stage.raise, 0) : 0;
    look.shadowHeight = (bonus + lift + aloft) * look.liftScale;
    const double h = look.shadowHeight;
    const QSizeF pointer = reduceMotion ? QSizeF(0, 0) : stage.pointer;
    look.drift = QPointF(2 * h * finiteOr(pointer.width(), 0), 2 * h * finiteOr(pointer.height(), 0));
    look.floatUp = reduceMotion ? 0 : (bonus + aloft) * look.liftScale * 0.8;
    look.edgeDepth = std::max(2.2 * finiteOr(stage.unit, 0), 0.5);
    const double before = std::clamp(1 - landing, 0.0, 1.0);
    const double shown = std::clamp(landing, 0.0, 1.0);
    // At height 10 the blur narrows from 45 to 24 while the shadow fades in; the clamps hold both
    // there when a spring passes 1.
    look.soft = {h * (2.4 + (4.5 - 2.4) * before), QPointF(0, h * 1.4), (dark ? 0.5 : 0.13) * shown};
    look.contact = {std::max(h * 0.5, 0.35), QPointF(0, h * 0.45), (dark ? 0.65 : 0.24) * shown};
    look.shadowDrift = look.drift * 0.3;
    return look;
}

}  // namespace ostrel
