/*
 * Decides when the header folds, from scrolling, the user's own fold and lack of room, and signals
 * real changes only. Scrolling adds up travel in one direction until it passes a threshold. A fold
 * for want of room is a user's fold with foldedForRoom_ set on top, so scrolling leaves both
 * alone.
 */
#include "app/page/PageChrome.h"

#include <cmath>

namespace ostrel {

void PageChrome::assign(bool& field, bool value, void (PageChrome::*signal)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

void PageChrome::setTimelineExpanded(bool value)
{
    const bool closing = timelineExpanded_ && !value;
    assign(timelineExpanded_, value, &PageChrome::timelineExpandedChanged);
    // The header unfolded on a cramped page to show the timeline: closed, the timeline gives
    // the transcript its room back.
    if (closing)
        restForRoom();
}

void PageChrome::setRatio(double value)
{
    if (ratio_ == value)
        return;
    ratio_ = value;
    emit ratioChanged();
}

void PageChrome::scrolled(double y)
{
    const double d = y - lastY_;
    // Stored before any early return, so the next step is measured from here even when this one is
    // ignored.
    lastY_ = y;
    if (std::abs(d) <= ignoredStep)
        return;
    if (foldedByUser_)
        return;
    if (y < nearTop) {
        travel_ = 0;
        setCompact(false);
        return;
    }
    if (std::abs(d) > jump) {
        travel_ = 0;
        return;
    }
    // Turning round starts the count again. Downward steps of 10 fold at the third (30 > 28);
    // upward steps of 20 unfold at the fifth (-100 < -90).
    if ((d > 0) != (travel_ > 0))
        travel_ = 0;
    travel_ += d;
    if (travel_ > foldTravel)
        setCompact(true);
    else if (travel_ < unfoldTravel)
        setCompact(false);
}

void PageChrome::held(double y)
{
    lastY_ = y;
    travel_ = 0;
}

void PageChrome::setCompact(bool compact)
{
    foldedForRoom_ = false;
    if (!compact)
        assign(foldedByUser_, false, &PageChrome::foldedByUserChanged);
    // The panel is closed through assign() below because setTimelineExpanded() would call
    // restForRoom() while compact_ is still false, and on a cramped page would mark this as a fold
    // for room.
    if (compact == compact_)
        return;
    // The panel closes first, so that a view following both sees a folded header with no
    // panel in one pass.
    if (compact)
        assign(timelineExpanded_, false, &PageChrome::timelineExpandedChanged);
    assign(compact_, compact, &PageChrome::compactChanged);
}

void PageChrome::fold()
{
    travel_ = 0;
    assign(foldedByUser_, true, &PageChrome::foldedByUserChanged);
    setCompact(true);
}

void PageChrome::reset()
{
    assign(foldedByUser_, false, &PageChrome::foldedByUserChanged);
    lastY_ = 0;
    travel_ = 0;
    assign(timelineExpanded_, false, &PageChrome::timelineExpandedChanged);
    foldedForRoom_ = false;
    if (cramped_) {
        foldForRoom();
        return;
    }
    assign(compact_, false, &PageChrome::compactChanged);
}

void PageChrome::setCramped(bool cramped)
{
    if (cramped == cramped_)
        return;
    cramped_ = cramped;
    // Only a full header is folded here, so one already folded by the user or by scrolling is not
    // marked and stays folded when room returns.
    if (cramped && !compact_)
        foldForRoom();
    else if (!cramped && foldedForRoom_)
        setCompact(false);
}

void PageChrome::restForRoom()
{
    if (cramped_ && !compact_)
        foldForRoom();
}

void PageChrome::foldForRoom()
{
    fold();
    // Set after fold(), whose call to setCompact() clears it.
    foldedForRoom_ = true;
}

}  // namespace ostrel
