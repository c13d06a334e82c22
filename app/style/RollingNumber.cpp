/*
 * Joins a label, which holds the text, to rolling digits, which hold how it looks at the moment.
 * The digits do the painting in place of QLabel, and their signal asks for the repaints.
 */
#include "app/style/RollingNumber.h"

#include <QPainter>

#include <cmath>

namespace ostrel {

RollingNumber::RollingNumber(DynamicColor color, QWidget* parent)
    : QLabel(parent), color_(std::move(color)), digits_(new RollingDigits(this))
{
    setTextFormat(Qt::PlainText);
    connect(digits_, &RollingDigits::changed, this, [this] {
        // The reserved width changes only as a roll starts and ends.
        if (!digits_->rolling())
            updateGeometry();
        update();
    });
}

// New text has to come through here: setText alone reaches the label but not the digits, which are
// what is drawn.
void RollingNumber::roll(const QString& text, RollingDigits::Direction direction, bool animated)
{
    if (text == QLabel::text())
        return;
    setText(text);
    digits_->setText(text, direction, animated);
    updateGeometry();
}

QSize RollingNumber::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The wider text is reserved only during a roll, so the layout holds still until it ends. A
    // width of 41.2 asks for 43 before margins.
    return {static_cast<int>(std::ceil(digits_->width(font(), digits_->rolling()))) + 1 + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize RollingNumber::minimumSizeHint() const
{
    return sizeHint();
}

void RollingNumber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    digits_->paint(painter, QRectF(contentsRect()), alignment(), font(), color_.resolved(this));
}

}  // namespace ostrel
