/*
 * Paints a symbol that starts fully transparent and fades in once. Showing the widget starts the
 * wait, and the end of the wait or hiding the widget calls reveal(), which moves the opacity to 1.
 * Each change of that value repaints the widget. The painting itself is a static method, so other
 * code can draw the same symbols without the fade.
 */
#include "app/setup/SetupSymbol.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

DrawnSymbol::DrawnSymbol(const QString& name, double delay, DynamicColor color, int side, QWidget* parent)
    : QWidget(parent), name_(name), delay_(delay), color_(std::move(color)), side_(side),
      opacity_(new MotionValue(0.0, this))
{
    setFixedSize(side, side);
    // Clicks pass through to whatever lies beneath the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(opacity_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

void DrawnSymbol::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A symbol already revealed keeps its opacity when its page is shown again.
    if (shown_)
        return;
    if (Motion::reduceMotion() || Motion::instant() || delay_ <= 0)
        reveal();
    else
        Motion::after(this, delay_, [this] { reveal(); });
}

void DrawnSymbol::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends the wait, not the reveal.
    reveal();
}

void DrawnSymbol::reveal()
{
    // The delayed call may still arrive after hideEvent() has revealed the symbol; it then ends
    // here.
    if (shown_)
        return;
    // Marks the start of the fade, not its end, so revealed() is true while the opacity is still
    // rising.
    shown_ = true;
    opacity_->moveTo(1.0, Motion::forChange(Motion::settle()));
}

void DrawnSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_->value().toDouble());
    paintSymbol(painter, QRectF(rect()), name_, color_.resolved(this));
}

void DrawnSymbol::paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    if (name == QLatin1String("checkmark.circle.fill")) {
        // A filled disc with the check cut out of it in white.
        const double side = std::min(rect.width(), rect.height());
        // The disc is the largest that fits, centred: a 30 × 24 rectangle gives a 24 disc with 3
        // free on each side.
        const QRectF disc(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        // The painter belongs to the caller, so its pen and brush are put back afterwards.
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(disc);
        QPainterPath check;
        check.moveTo(disc.left() + side * 0.28, disc.top() + side * 0.52);
        check.lineTo(disc.left() + side * 0.44, disc.top() + side * 0.67);
        check.lineTo(disc.left() + side * 0.72, disc.top() + side * 0.36);
        // At a side of 24 the stroke is 2.88 wide; at 10 it would be 1.2, so the minimum of 1.5
        // applies. The white does not follow `color`.
        painter.setPen(QPen(Qt::white, std::max(1.5, side * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        painter.restore();
        return;
    }
    // Every other symbol is the kit's, which sets up the icon theme it draws from.
    Symbols::paint(painter, rect, name, color);
}

}  // namespace ostrel
