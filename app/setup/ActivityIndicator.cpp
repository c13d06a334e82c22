/*
 * Draws a ring of twelve spokes whose brightest one moves a place clockwise at each timer tick,
 * every 80 ms, so a full turn takes about a second. The timer runs only while the widget is shown.
 */
#include "app/setup/ActivityIndicator.h"

#include "app/style/Color.h"
#include "app/style/Motion.h"

#include <QPainter>

#include <cmath>

namespace ostrel {

ActivityIndicator::ActivityIndicator(int side, QWidget* parent) : QWidget(parent), side_(side)
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Zero means no timer, so a repeated show starts no second one. The motion settings are read
    // only at a show.
    if (timer_ == 0 && !Motion::reduceMotion() && !Motion::instant())
        timer_ = startTimer(80);
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (timer_ != 0)
        killTimer(timer_);
    timer_ = 0;
}

void ActivityIndicator::timerEvent(QTimerEvent*)
{
    step_ = (step_ + 1) % 12;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = side_ / 2.0;
    QColor color = Color::textSecondary().resolved(this);
    for (int spoke = 0; spoke < 12; ++spoke) {
        // Adding 12 keeps the remainder from going negative: at step 2, spoke 2 has age 0 and full
        // alpha, spoke 3 has age 11 and an alpha of about 0.21.
        const int age = (step_ - spoke + 12) % 12;
        color.setAlphaF(static_cast<float>(1.0 - age / 14.0));
        painter.setPen(QPen(color, std::max(1.5, side_ / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double angle = spoke * M_PI / 6;
        painter.drawLine(QPointF(std::sin(angle) * radius * 0.45, -std::cos(angle) * radius * 0.45),
                         QPointF(std::sin(angle) * radius * 0.9, -std::cos(angle) * radius * 0.9));
    }
}

}  // namespace ostrel
