/*
 * Draws a dimming scrim with a cut-out and a ring from a few tweens. The setters store target
 * rectangles and start a tween; each tween's change signal only asks for a repaint, and paintEvent
 * reads the moment's values back through cutout(), exit(), opacity(), freshness() and settled().
 * enter() and leave() share leaving_, which decides whether opacity comes from the fade-in or the
 * exit. Ring and scrim are set separately but shrink and open on the same exit value.
 */
#include "app/tour/TourStage.h"

#include "app/tour/TourShapes.h"
#include "app/tourcore/ClockTween.h"

#include "app/style/DynamicColor.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ostrel {

namespace {

// Each of x, y, width and height moves on its own straight line: a width going from 100 to 200 is
// 125 at t 0.25. t is not clamped, so a curve that overshoots carries the rectangle past its
// target.
QRectF between(const QRectF& from, const QRectF& to, double t)
{
    return QRectF(from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t,
                  from.width() + (to.width() - from.width()) * t, from.height() + (to.height() - from.height()) * t);
}

}  // namespace

TourStage::TourStage(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), glide_(new ClockTween(scheduler, 1, this)), exit_(new ClockTween(scheduler, 0, this)),
      appear_(new ClockTween(scheduler, 1, this)), fresh_(new ClockTween(scheduler, 1, this)),
      settle_(new MotionValue(0.0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(settle_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
    connect(glide_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
    connect(exit_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
    connect(appear_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
    connect(fresh_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
    // exit_ also belongs to a stage that has been entered again, so its end hides the stage only
    // while leaving_ still holds.
    connect(exit_, &ClockTween::finished, this, [this] {
        if (leaving_)
            hide();
    });
}

TourStage::Cutout TourStage::cutout() const
{
    // At rest the target is returned as it was set, without rounding from the interpolation. Both
    // tests are needed: a running curve may pass 1 before it ends. The radius is held at 0 or more
    // for the same reason.
    const double t = glide_->value();
    if (t >= 1 && !glide_->running())
        return to_;
    return Cutout{between(from_.first, to_.first, t), between(from_.second, to_.second, t),
                  std::max(0.0, from_.radius + (to_.radius - from_.radius) * t)};
}

// With exit 0.5 and width 800, a 200 by 100 hole gains 400 on each side and 50 above and below,
// giving 1000 by 200, and the radius gains 400. A hole without height stays empty, since its
// height grows by a share of itself.
TourStage::Cutout TourStage::opened(const Cutout& cutout, double exit, double width)
{
    const auto grow = [&](const QRectF& hole) {
        if (exit <= 0)
            return hole;
        const double dx = exit * width;
        const double dy = exit * hole.height();
        return hole.adjusted(-dx, -dy, dx, dy);
    };
    return Cutout{grow(cutout.first), grow(cutout.second), cutout.radius + std::max(0.0, exit) * width};
}

void TourStage::enter()
{
    // Read before leaving_ is cleared and show() runs, as both would hide the answer. Entering a
    // stage that already shows does not restart its fade.
    const bool fromHidden = isHidden() || leaving_;
    leaving_ = false;
    exit_->jumpTo(0);
    if (fromHidden)
        appear_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
    show();
}

// A second call during the exit cuts it short and hides the stage. exit_ runs under reduced motion
// too, because opacity() depends on it; openOnExit_ only keeps exit() at 0 so that the holes stay
// put.
void TourStage::leave(bool reduceMotion)
{
    if (leaving_ || isHidden()) {
        hide();
        return;
    }
    leaving_ = true;
    openOnExit_ = !reduceMotion;
    exit_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
}

double TourStage::exit() const
{
    return leaving_ && openOnExit_ ? exit_->value() : 0;
}

double TourStage::opacity() const
{
    if (leaving_)
        return std::clamp(1 - exit_->value(), 0.0, 1.0);
    return std::clamp(appear_->value(), 0.0, 1.0);
}

double TourStage::settled() const
{
    return settle_->value().toDouble();
}

void TourStage::setCutout(const QRectF& first, const QRectF& second, double radius, bool glide)
{
    const Cutout next{first, second, radius};
    if (next == to_ && !glide)
        return;
    if (glide && !isHidden()) {
        // The drawn position is taken before to_ changes, so a glide interrupted halfway continues
        // from where it is seen.
        from_ = cutout();
        to_ = next;
        glide_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::glide()));
    } else {
        // A layout change while gliding keeps the glide going towards the holes' new place.
        to_ = next;
        // With no glide running both ends become equal, leaving nothing to interpolate.
        if (!glide_->running())
            from_ = next;
    }
    update();
}

void TourStage::freshScrim(const QRectF& first, const QRectF& second, double radius)
{
    const Cutout next{first, second, radius};
    if (isHidden() || next == to_) {
        setCutout(first, second, radius);
        return;
    }
    // Captured before the glide is ended, so the old scrim fades from where it was drawn, even in
    // mid-glide. Setting both ends to the new cut-out then keeps the new scrim from sliding.
    fading_ = cutout();
    glide_->jumpTo(1);
    from_ = to_ = next;
    fresh_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
    update();
}

std::optional<TourStage::Cutout> TourStage::fadingScrim() const
{
    // fading_ keeps its last value after the fade, so the running tween decides whether it counts.
    if (!fresh_->running())
        return std::nullopt;
    return fading_;
}

double TourStage::freshness() const
{
    return fresh_->running() ? std::clamp(fresh_->value(), 0.0, 1.0) : 1.0;
}

void TourStage::setRing(std::vector<QRectF> rects, double radius, bool reduceMotion)
{
    rects_ = std::move(rects);
    radius_ = radius;
    reduceMotion_ = reduceMotion;
    // Going back to 0 first makes each new ring play its whole arrival; moveRing() leaves settle_
    // alone.
    settle_->jumpTo(0.0);
    settle_->moveTo(1.0, Motion::forChange(reduceMotion ? Motion::fade() : Motion::glide()));
    update();
}

void TourStage::moveRing(std::vector<QRectF> rects, double radius)
{
    rects_ = std::move(rects);
    radius_ = radius;
    update();
}

void TourStage::drawScrim(QPainter& painter, const Cutout& shown, double opacity)
{
    // The scrim is the window less the cut-out, filled once: no layer to erase a hole from,
    // which at a large window's size costs more than the drawing itself.
    QPainterPath scrim;
    scrim.addRect(rect());
    const QPainterPath hole = TourShapes::cutout(shown.first, shown.second, shown.radius, 0);
    if (!hole.isEmpty())
        scrim = scrim.subtracted(hole);
    painter.save();
    // Multiplied with the painter's opacity, so a cross-fade stays within the stage's own fade:
    // 0.5 and 0.4 give 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(scrim, DynamicColor(PaletteColor::tourScrim).resolved(this));
    painter.restore();
}

void TourStage::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    if (const std::optional<Cutout> old = fadingScrim()) {
        drawScrim(painter, opened(*old, exit(), width()), 1 - freshness());
        drawScrim(painter, opened(cutout(), exit(), width()), freshness());
    } else {
        drawScrim(painter, opened(cutout(), exit(), width()), 1);
    }
    if (rects_.empty())
        return;
    // Leaving undoes the arrival: a settled ring at exit 0.25 has progress 0.75, so it stands a
    // quarter of the start outset out, with its stroke at alpha 0.6.
    const double progress = settled() * (1 - std::clamp(exit(), 0.0, 1.0));
    const double outset = reduceMotion_ ? 0 : TourShapes::ringStartOutset * (1 - progress);
    const QPainterPath path = TourShapes::cutout(rects_.front(), rects_.back(), radius_, outset);
    const QColor accent = DynamicColor(PaletteColor::accentColor).resolved(this);
    // The glow: a few widening strokes of the accent, fading out.
    for (int spread = 6; spread >= 2; spread -= 2) {
        // The pens are 8, 6 and 4 wide, each at alpha 0.1125 when settled. They overlap most near
        // the edge, so the glow is strongest there.
        QColor glow = accent;
        glow.setAlphaF(static_cast<float>(0.45 * progress * 0.25));
        painter.strokePath(path, QPen(glow, 2 + spread));
    }
    QColor stroke = accent;
    stroke.setAlphaF(static_cast<float>(0.8 * progress));
    painter.strokePath(path, QPen(stroke, 2));
}

}  // namespace ostrel
