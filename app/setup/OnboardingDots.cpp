/*
 * Draws a centred row of step dots with a wider capsule on the current one. setState() stores the
 * step and sends an animated position to it, and each change of that position repaints. layout()
 * is pure geometry computed from a count and a position; painting and highlight() both use it and
 * shift its result by origin(), so the reported capsule matches the drawn one.
 */
#include "app/setup/OnboardingDots.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

constexpr double dot = 6;
constexpr double wide = 18;
constexpr double gap = 8;

bool inside(int count, int current)
{
    return current >= 0 && current < count;
}

// The dots are a line of text to screen readers: "Step 2 of 4", read with the page.
QAccessibleInterface* dotsAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::OnboardingDots"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    return nullptr;
}

}  // namespace

OnboardingDots::OnboardingDots(QWidget* parent) : QWidget(parent), position_(new MotionValue(0.0, this))
{
    installAccessibleFactory(dotsAccessible);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(position_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingDots::setState(int count, int current)
{
    // Compared with the old fields, so this has to come before they are overwritten. With four
    // dots, going from step 1 to 2 glides; going to step 4, which is outside 0 to 3, jumps.
    const bool glides = count == count_ && current != current_ && inside(count, current) && inside(count_, current_);
    count_ = count;
    current_ = current;
    if (glides)
        position_->moveTo(static_cast<double>(current), Motion::forChange(Motion::settle()));
    else
        position_->jumpTo(static_cast<double>(current));
    // A single step needs no dots, so the widget hides itself below two.
    setVisible(count >= 2);
    setAccessibleName(spoken(count, current));
    updateGeometry();
    update();
}

bool OnboardingDots::gliding() const
{
    return position_->running();
}

QString OnboardingDots::spoken(int count, int current)
{
    // Steps count from zero inside and from one when spoken: current 1 of 4 gives "Step 2 of 4".
    return QStringLiteral("Step %1 of %2").arg(current + 1).arg(count);
}

QSize OnboardingDots::sizeHint() const
{
    // One cell's extra width is counted whatever the step, so the hint depends on the count alone:
    // four dots give 24 + 12 + 24 = 60.
    return {static_cast<int>(count_ * dot + (wide - dot) + std::max(0, count_ - 1) * gap), static_cast<int>(dot)};
}

OnboardingDots::Layout OnboardingDots::layout(int count, double position)
{
    Layout result;
    if (count <= 0)
        return result;
    // The two cells the highlight lies between share its extra width: the one it leaves
    // narrows as the one it reaches widens, so the row keeps its width throughout.
    const bool shown = position >= 0 && position <= count - 1;
    double x = 0;
    for (int i = 0; i < count; ++i) {
        // At position 1.25 of four dots the shares are 0, 0.75, 0.25 and 0, so the cells are 6,
        // 15, 9 and 6 wide and the row still ends at 60.
        const double share = shown ? std::max(0.0, 1.0 - std::abs(position - i)) : 0.0;
        const double cell = dot + (wide - dot) * share;
        result.cells.emplace_back(x, 0, cell, dot);
        x += cell + gap;
    }
    if (!shown)
        return result;
    // The capsule keeps its size and travels between the centres of those two cells.
    const int from = std::min(static_cast<int>(std::floor(position)), count - 1);
    // On the last dot both indexes are the same and part is 0, which keeps the lookup within the
    // cells.
    const int to = std::min(from + 1, count - 1);
    const double part = position - from;
    // For position 1.25 the centres 21.5 and 41.5 give 26.5, so the capsule runs from 17.5 to
    // 35.5.
    const double centre = result.cells[from].center().x() * (1 - part) + result.cells[to].center().x() * part;
    result.highlight = QRectF(centre - wide / 2, 0, wide, dot);
    return result;
}

QPointF OnboardingDots::origin() const
{
    return {(width() - sizeHint().width()) / 2.0, (height() - dot) / 2.0};
}

QRectF OnboardingDots::highlight() const
{
    if (!inside(count_, current_))
        return {};
    return layout(count_, position_->value().toDouble()).highlight.translated(origin());
}

void OnboardingDots::paintEvent(QPaintEvent*)
{
    if (count_ < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF at = origin();
    // A step outside the dots passes -1, for which layout() gives equal narrow cells and an empty
    // highlight.
    const Layout shape = layout(count_, inside(count_, current_) ? position_->value().toDouble() : -1.0);
    painter.setBrush(ControlColors::outline().resolved(this));
    for (const QRectF& cell : shape.cells) {
        const QPointF centre = cell.center() + at;
        // A wider cell only spreads the spacing: its dot stays 6 points across at the cell's
        // centre, and the capsule is painted over it afterwards.
        painter.drawRoundedRect(QRectF(centre.x() - dot / 2, centre.y() - dot / 2, dot, dot), dot / 2, dot / 2);
    }
    if (!shape.highlight.isEmpty()) {
        painter.setBrush(Color::brandAccent().resolved(this));
        painter.drawRoundedRect(shape.highlight.translated(at), dot / 2, dot / 2);
    }
}

}  // namespace ostrel
