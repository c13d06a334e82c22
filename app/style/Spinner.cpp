/*
 * A timer that runs only between show and hide advances a step counter, and painting turns the
 * counter into a fade around the circle.
 */
#include "app/style/Spinner.h"

#include "app/style/Color.h"
#include "app/style/Motion.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int spokes = 12;
constexpr int stepMs = 83;  // one turn a second

}  // namespace

Spinner::Spinner(int side, QWidget* parent) : QWidget(parent), side_(side)
{
    setFixedSize(sizeHint());
    setAccessibleName(QString());
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = Color::textSecondary().resolved(this);
    const double radius = std::min(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        QColor color = base;
        // Adding spokes keeps the remainder from going negative. At step 3, spoke 2 gets 11 and
        // full opacity, spoke 3 gets 0 and an alpha of 0.2, so the brightest spoke moves clockwise
        // as the step grows.
        color.setAlphaF(0.2 + 0.8 * ((i + spokes - step_) % spokes) / static_cast<double>(spokes - 1));
        painter.setPen(QPen(color, radius * 0.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.rotate(360.0 / spokes);
    }
}

void Spinner::showEvent(QShowEvent*)
{
    // Checked only here, so a motion setting changed while the spinner shows takes effect at its
    // next show.
    if (!Motion::instant() && !Motion::reduceMotion())
        timer_.start(stepMs, this);
}

void Spinner::hideEvent(QHideEvent*)
{
    timer_.stop();
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId())
        return;
    step_ = (step_ + 1) % spokes;
    update();
}

}  // namespace ostrel
