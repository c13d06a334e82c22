/*
 * A text-only button whose look follows its pressed, enabled and focused states. Pressing and
 * releasing send one opacity value toward its new target, and each change of that value asks for a
 * repaint, which reads opacity and colour afresh. Enabling or disabling swaps the cursor as well.
 */
#include "app/style/CopperLinkButton.h"

#include "app/style/ButtonKeys.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace ostrel {

namespace {

double opacityFor(bool pressed)
{
    return pressed ? 0.6 : 1.0;
}

}  // namespace

CopperLinkButton::CopperLinkButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), opacity_(new MotionValue(1.0, this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ButtonKeys::install(*this);
    const auto follow = [this] {
        // The target comes from isDown(), which Qt has already updated when either signal arrives,
        // so one handler serves both: 0.6 on press, 1.0 on release.
        opacity_->moveTo(opacityFor(isDown()),
                         Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::snap()));
    };
    connect(this, &QAbstractButton::pressed, this, follow);
    connect(this, &QAbstractButton::released, this, follow);
    connect(opacity_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

QSize CopperLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Exactly the text's size with no padding; the fixed size policy keeps layouts from stretching
    // it.
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

double CopperLinkButton::labelOpacity() const
{
    // At rest the button's own state decides, so a setDown() call, which emits no signal, still
    // paints rightly.
    if (!opacity_->running())
        return opacityFor(isDown());
    return opacity_->value().toDouble();
}

QColor CopperLinkButton::labelColor() const
{
    // The accent deepened for words: the accent itself reads at under 3:1 on light paper.
    return isEnabled() ? ControlColors::accentInk().resolved(this) : Color::textSecondary().opacity(0.5).resolved(this);
}

void CopperLinkButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The base class must see the event too: it releases a button that is disabled while held
    // down.
    QAbstractButton::changeEvent(event);
}

void CopperLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    painter.setPen(labelColor());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        // The focus line keeps its strength while the label is dimmed. Half a pixel up from the
        // bottom, a 1-pixel pen fills the last row.
        painter.setOpacity(1);
        painter.setPen(QPen(ControlColors::accentInk().opacity(0.5).resolved(this), 1));
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}

}  // namespace ostrel
