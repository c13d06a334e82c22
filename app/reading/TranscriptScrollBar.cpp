/*
 * Skips slider updates that would leave the bar looking the same. Each paint records the look it
 * drew, and sliderChange compares the current look with that record before passing the change to
 * QScrollBar.
 */
#include "app/reading/TranscriptScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace ostrel {

TranscriptScrollBar::TranscriptScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

TranscriptScrollBar::Look TranscriptScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() <= minimum(), value() >= maximum(), maximum() > minimum()};
}

void TranscriptScrollBar::sliderChange(SliderChange change)
{
    // A style whose bars show themselves on a scroll needs to hear of every change.
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0;
    // Until the first paint drawn_ holds only defaults, so nothing is skipped before then.
    if (!transient && painted_ && change != SliderOrientationChange && look() == drawn_)
        return;
    QScrollBar::sliderChange(change);
}

void TranscriptScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    drawn_ = look();
    painted_ = true;
}

}  // namespace ostrel
