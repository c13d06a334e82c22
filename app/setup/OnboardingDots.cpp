#include "app/setup/OnboardingDots.h"

#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QPainter>

#include <cmath>

namespace ostrel {

OnboardingDots::OnboardingDots(QWidget* parent) : QWidget(parent), position_(new MotionValue(0.0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(position_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingDots::setState(int count, int current)
{
    const bool moved = current != current_;
    count_ = count;
    current_ = current;
    if (moved)
        position_->moveTo(static_cast<double>(current), Motion::forChange(Motion::settle()));
    else
        position_->jumpTo(static_cast<double>(current));
    setVisible(count >= 2);
    setAccessibleName(spoken(count, current));
    updateGeometry();
    update();
}

QString OnboardingDots::spoken(int count, int current)
{
    return QStringLiteral("Step %1 of %2").arg(current + 1).arg(count);
}

QSize OnboardingDots::sizeHint() const
{
    return {count_ * 6 + 12 + std::max(0, count_ - 1) * 8, 6};
}

void OnboardingDots::paintEvent(QPaintEvent*)
{
    if (count_ < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double position = position_->value().toDouble();
    const double total = sizeHint().width();
    double x = (width() - total) / 2.0;
    const double y = (height() - 6) / 2.0;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count_; ++i) {
        // The cell widens as the highlight arrives and narrows as it leaves.
        const double share = std::max(0.0, 1.0 - std::abs(position - i));
        const bool inRange = current_ >= 0 && current_ < count_;
        const double cell = 6 + (inRange ? 12 * share : 0);
        painter.setBrush(Color::textSecondary().opacity(0.25).resolved(this));
        painter.drawRoundedRect(QRectF(x + (cell - 6) / 2, y, 6, 6), 3, 3);
        if (inRange && share > 0) {
            QColor accent = Color::brandAccent().resolved(this);
            accent.setAlphaF(static_cast<float>(share));
            painter.setBrush(accent);
            painter.drawRoundedRect(QRectF(x, y, cell, 6), 3, 3);
        }
        x += cell + 8;
    }
}

}  // namespace ostrel
