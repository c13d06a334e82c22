/*
 * Draws the refresh button by hand from the turning angle, the dot's presence between 0 and 1, and
 * the button's own press and focus state. Both model signals lead to one method that compares the
 * model with what is shown and changes only what differs. The animations merely ask for repaints,
 * and the paint code reads their current values. A click goes to the model; the arrow turns once
 * the model reports that it is refreshing.
 */
#include "app/page/RefreshButton.h"

#include "app/page/PageShortcuts.h"
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/Symbols.h"

#include "app/model/AppModel.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ostrel {

RefreshButton::RefreshButton(AppModel& model, QWidget* parent)
    : QAbstractButton(parent), model_(model), spin_(new QVariantAnimation(this)),
      dotPresence_(new MotionValue(0.0, this))
{
    setObjectName(QStringLiteral("refresh"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Refresh"));
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1000);
    // Loops until stopped; 360 degrees looks like 0, so one turn joins the next without a jump.
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(dotPresence_, &MotionValue::changed, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] { model_.refreshAll(); });
    connect(&model_, &AppModel::isRefreshingChanged, this, &RefreshButton::follow);
    connect(&model_, &AppModel::hasNewActivityChanged, this, &RefreshButton::follow);
    follow();
}

QString RefreshButton::tooltip(bool newActivity)
{
    const QString keys = PageShortcuts::text(PageShortcuts::refresh());
    return newActivity ? QStringLiteral("New messages arrived. Refresh to see them (%1).").arg(keys)
                       : QStringLiteral("Refresh the list and this conversation (%1)").arg(keys);
}

bool RefreshButton::spinning() const
{
    return spin_->state() == QAbstractAnimation::Running;
}

// Serves both signals and the first fill, so repeated calls must do no harm: a running animation
// isn't started again.
void RefreshButton::follow()
{
    const bool turn = model_.isRefreshing() && !Motion::reduceMotion();
    if (turn && !spinning())
        spin_->start();
    else if (!turn && spinning()) {
        // A stopped animation sends no more values, so the upright arrow needs its own repaint.
        spin_->stop();
        update();
    }
    const bool activity = model_.hasNewActivity();
    setToolTip(tooltip(activity));
    // Stands in for a spoken value, which a plain button cannot carry.
    setAccessibleDescription(activity ? QStringLiteral("New messages") : QString());
    // `dot_` changes at once and the presence follows, so dotShown() gives the new answer during
    // the fade.
    if (activity != dot_) {
        dot_ = activity;
        dotPresence_->moveTo(activity ? 1.0 : 0.0, Motion::forChange(Motion::snap()));
    }
}

void RefreshButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph(6, 6, 16, 16);
    painter.save();
    // Turns around the glyph's centre, (14, 14), instead of the painter's origin.
    if (spinning()) {
        painter.translate(glyph.center());
        painter.rotate(spin_->currentValue().toDouble());
        painter.translate(-glyph.center());
    }
    const DynamicColor ink = isDown() ? Color::textPrimary() : Color::textSecondary();
    Symbols::paint(painter, glyph, QStringLiteral("arrow.clockwise"), ink.resolved(this));
    painter.restore();
    const double presence = dotPresence_->value().toDouble();
    // At presence 0.5 the side is 7 * 0.95 = 6.65. The centre comes from the full size of 7 and
    // stays at (21.5, 7.5), so the dot grows in place.
    if (presence > 0.01) {
        // Scales from 90 % with its fade, 3 points right of and 2 above the glyph's corner.
        const double side = 7 * (0.9 + 0.1 * presence);
        const QPointF centre(glyph.right() + 3 - 3.5, glyph.top() - 2 + 3.5);
        QColor accent = Color::brandAccent().resolved(this);
        accent.setAlphaF(static_cast<float>(accent.alphaF() * presence));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(centre, side / 2, side / 2);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.6).resolved(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

}  // namespace ostrel
