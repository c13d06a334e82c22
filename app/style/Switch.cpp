/*
 * Paints an on/off capsule whose look follows one animated number from 0 to 1. QCheckBox keeps the
 * real state; the two state overrides let it change first and then send the knob after it. Each
 * change of the knob's value schedules a repaint, and paintEvent derives the knob's position, the
 * accent's strength and the edge colours from that value, so mid-slide the picture can differ from
 * isChecked().
 */
#include "app/style/Switch.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace ostrel {

namespace {

// The small control size: a 32 × 18 track with a 14-point knob.
constexpr QSize trackSize{32, 18};
constexpr qreal knobInset = 2;

}  // namespace

Switch::Switch(const QString& accessibleName, QWidget* parent)
    : QCheckBox(parent), knob_(new MotionValue(0.0, this))
{
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(knob_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

QSize Switch::sizeHint() const
{
    // 36 × 22: a margin of 2 around the track, where the focus ring is drawn.
    return trackSize + QSize(4, 4);
}

bool Switch::hitButton(const QPoint& position) const
{
    // The whole widget takes the click, margin included.
    return rect().contains(position);
}

void Switch::checkStateSet()
{
    // The base goes first in both overrides, so that moveKnob() reads the new state. This one runs
    // on setChecked(), nextCheckState() on a click.
    QCheckBox::checkStateSet();
    moveKnob();
}

void Switch::nextCheckState()
{
    QCheckBox::nextCheckState();
    moveKnob();
}

void Switch::moveKnob()
{
    // A switch not on screen yet starts where it belongs.
    const double target = isChecked() ? 1.0 : 0.0;
    if (isVisible())
        knob_->moveTo(target, Motion::forChange(Motion::snap()));
    else
        knob_->jumpTo(target);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0), trackSize);
    // Kept in range because it serves as an alpha and as the knob's share of its travel.
    const qreal on = std::clamp(knob_->value().toDouble(), 0.0, 1.0);
    const QColor accent = Color::brandAccent().resolved(this);
    // Off: the pale track and the knob, each edged so that both show on any card. On: the
    // accent laid over the track, a deeper edge, and a white knob.
    const QColor edge = blended(ControlColors::outline().resolved(this),
                                ControlColors::accentOutline().resolved(this), on);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::controlTrackStrong().resolved(this));
    painter.drawRoundedRect(track, radius, radius);
    QColor fill = accent;
    fill.setAlphaF(static_cast<float>(on));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, 1));
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    const qreal diameter = track.height() - 2 * knobInset;
    // The knob is 14 across and travels 14: its left edge goes from 2 (off) to 16 (on), ending 2
    // short of the track's right end.
    const qreal x = track.left() + knobInset + on * (track.width() - 2 * knobInset - diameter);
    const QRectF knob(x, track.top() + knobInset, diameter, diameter);
    const QColor knobFill = blended(ControlColors::knob().resolved(this),
                                    QColor(Qt::white), on);
    painter.setBrush(knobFill);
    QColor knobEdge = edge;
    knobEdge.setAlphaF(static_cast<float>(1.0 - on));
    painter.setPen(QPen(knobEdge, 1));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 1.5));
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}

}  // namespace ostrel
