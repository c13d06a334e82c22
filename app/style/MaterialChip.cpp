/*
 * Fades and scales a chip by a single number, presence_, which runs between 0 and 1. setPresent()
 * sends it to its target; each change comes back through step(), which sets the opacity and asks
 * for a repaint, and paintBackground() reads the same number for the scale. The widget is hidden
 * only once the value settles, so that the fade out can be seen.
 */
#include "app/style/MaterialChip.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

MaterialChip::MaterialChip(QWidget* parent)
    : Surface({}, parent), presence_(new MotionValue(1.0, this)), opacity_(new QGraphicsOpacityEffect(this))
{
    opacity_->setOpacity(1.0);
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);
    connect(presence_, &MotionValue::changed, this, &MaterialChip::step);
    // The value settles at 1 as well as at 0, so the wish is checked before hiding.
    connect(presence_, &MotionValue::settled, this, [this] {
        if (!present_)
            hide();
    });
}

void MaterialChip::setPresent(bool present)
{
    setPresent(present, Motion::forChange(Motion::snap()));
}

void MaterialChip::setPresent(bool present, const std::optional<Animation>& animation)
{
    if (present == present_)
        return;
    // Set before the move: without an animation the value settles inside moveTo(), and the handler
    // there already reads present_.
    present_ = present;
    if (present)
        show();
    presence_->moveTo(present ? 1.0 : 0.0, animation);
}

void MaterialChip::step()
{
    const double value = presence_->value().toDouble();
    // At full presence the effect is switched off, so the chip is painted directly and not through
    // an offscreen picture.
    opacity_->setEnabled(value < 1.0);
    opacity_->setOpacity(value);
    update();
}

void MaterialChip::paintBackground(QPainter& painter, const QRectF& rect)
{
    const double value = presence_->value().toDouble();
    if (value < 1.0 && !Motion::reduceMotion()) {
        // Grows from 96 % about the middle of its bottom edge.
        const double scale = 0.96 + 0.04 * value;
        const QPointF anchor(rect.center().x(), rect.bottom());
        painter.translate(anchor);
        painter.scale(scale, scale);
        painter.translate(-anchor);
    }
    SurfacePainter::paintMaterialChip(painter, rect, colorSchemeOf(this));
}

}  // namespace ostrel
