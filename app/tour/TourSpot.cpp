/*
 * Decides which areas a tour step leaves open and where its card stands. holes turns the marked
 * frames into rectangles, and placement wraps them with an ordered list of sides to try. From
 * that, choose takes the first side where the card fits, frame computes the bare position for a
 * side, and place pushes it back inside the bounds. callout adds a narrower card for the reading
 * step when the usual one would lie over the page.
 */
#include "app/tour/TourSpot.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

std::optional<QRectF> area(const std::map<TourTarget, QRectF>& frames, TourTarget target)
{
    const auto found = frames.find(target);
    if (found == frames.end())
        return std::nullopt;
    return found->second;
}

}  // namespace

std::vector<QRectF> TourSpot::holes() const
{
    std::vector<QRectF> result;
    // An area that is not marked adds no hole, so a step with two targets can end up with one hole
    // or none, and callers must cope with an empty list.
    auto add = [&](TourTarget target, double by) {
        if (const std::optional<QRectF> rect = area(frames, target))
            result.push_back(grown(*rect, by));
    };
    switch (step) {
    case TourStep::who:
        if (const std::optional<QRectF> s = area(frames, TourTarget::sidebar)) {
            // From the height of the column's left edge down: with the column at the left
            // edge of the window, the hole starts at the window's top.
            const QRectF column(QPointF(s->left(), s->left()), QPointF(s->right(), s->bottom()));
            const QRectF clipped = column.normalized().intersected(grown(bounds, -4));
            if (!clipped.isEmpty())
                result.push_back(clipped);
        }
        break;
    case TourStep::howMuch:
        add(TourTarget::howMuch, 6);
        add(TourTarget::timeline, 4);
        break;
    case TourStep::whichAI:
        add(TourTarget::whichAI, 6);
        add(TourTarget::fit, 4);
        break;
    case TourStep::read:
        if (const std::optional<QRectF> p = area(frames, TourTarget::page)) {
            const std::optional<QRectF> header = area(frames, TourTarget::header);
            const std::optional<QRectF> bar = area(frames, TourTarget::actionBar);
            const double top = header ? header->bottom() + 6 : p->top();
            const double bottom = bar ? bar->top() - 8 : p->bottom();
            // With the header ending at 90 and the bar starting at 640 the hole runs from 96 to
            // 632. If the bar started at 130, only 26 would be left, which is not above 40, so the
            // whole page is used instead.
            result.push_back(bottom - top > 40 ? QRectF(p->left(), top, p->width(), bottom - top) : *p);
        }
        break;
    case TourStep::prompts:
        add(TourTarget::prompts, 6);
        break;
    case TourStep::copy:
        add(TourTarget::copy, 6);
        break;
    case TourStep::quickCopy:
        break;
    }
    return result;
}

TourPlacement TourSpot::placement(const std::optional<QRectF>& chip) const
{
    const std::vector<QRectF> found = holes();
    QRectF united(bounds.center(), QSizeF(0, 0));
    // With no holes the placement falls back to an empty rectangle at the centre of the bounds, so
    // the card still has a point to stand by.
    if (!found.empty()) {
        united = found.front();
        for (const QRectF& hole : found)
            united = united.united(hole);
    }
    using S = TourSide;
    using A = TourPlacement::Align;
    TourPlacement placement{united, united, found, {}, A::leading, 14};
    // The sides are listed in order of preference, as choose takes the first that fits.
    switch (step) {
    case TourStep::who:
        placement.sides = {S::trailing, S::inside};
        break;
    case TourStep::howMuch:
        placement.sides = {S::bottom, S::top, S::inside};
        break;
    case TourStep::whichAI:
        placement.sides = {S::bottom, S::top, S::inside};
        placement.align = A::trailing;
        break;
    case TourStep::read:
        if (chip) {
            // The card now lines up with the chip and must keep clear of that alone, so it may
            // cover the page. The column stays the whole hole, so the leading side is still left
            // of the page, at the chip's height.
            placement.focus = *chip;
            placement.avoid = {*chip};
            placement.sides = {S::leading, S::bottom, S::top, S::inside};
            placement.align = A::center;
        } else {
            placement.sides = {S::leading, S::inside};
        }
        break;
    case TourStep::prompts:
        placement.sides = {S::top, S::inside};
        placement.align = A::center;
        break;
    case TourStep::copy:
        placement.sides = {S::top, S::inside};
        placement.align = A::trailing;
        placement.gap = 56;
        break;
    case TourStep::quickCopy:
        // Replaces the whole placement: the card is centred in the bounds and has nothing to
        // avoid.
        placement = TourPlacement{bounds, bounds, {}, {S::center}, A::leading, 14};
        break;
    }
    return placement;
}

QSizeF TourSpot::calloutSize(TourStep step)
{
    return step == TourStep::quickCopy ? QSizeF(380, 420) : QSizeF(300, 170);
}

// Returns the side together with the size to use there. Steps other than reading, and cards that
// do not touch the column, keep the nominal size.
TourCallout TourSpot::callout(const TourPlacement& placement) const
{
    const QSizeF nominal = calloutSize(step);
    const TourSide side = placement.choose(nominal, bounds);
    if (step != TourStep::read || placement.column.isEmpty())
        return {side, nominal};
    const QRectF usable = grown(bounds, -TourPlacement::safeInset);
    const QRectF at = side == TourSide::center ? placement.place(side, nominal, bounds) : placement.frame(side, nominal);
    if (!at.intersects(placement.column))
        return {side, nominal};
    // The room left of the band, and the card's words wrapped to it: as much taller as it is
    // narrower.
    const double width = std::min(nominal.width(), std::floor(placement.column.left() - placement.gap - usable.left()));
    if (width < narrowestCallout)
        return {side, nominal};
    const QSizeF narrowed(width, std::ceil(nominal.height() * nominal.width() / width));
    const QRectF beside = placement.frame(TourSide::leading, narrowed);
    const bool covers = std::any_of(placement.avoid.begin(), placement.avoid.end(),
                                    [&](const QRectF& rect) { return beside.intersects(rect); });
    // If the narrowed card fails as well, the first choice stands, even though it overlaps the
    // column.
    if (covers || beside.left() < usable.left())
        return {side, nominal};
    return {TourSide::leading, narrowed};
}

double TourSpot::radius() const
{
    switch (step) {
    case TourStep::who: return 18;
    case TourStep::howMuch:
    case TourStep::whichAI:
    case TourStep::read: return 12;
    case TourStep::prompts:
    case TourStep::copy: {
        const std::vector<QRectF> found = holes();
        // Half the height gives the hole round ends: one 44 high gets a radius of 22.
        return found.empty() ? 0 : found.front().height() / 2;
    }
    case TourStep::quickCopy: return 0;
    }
    return 0;
}

QRectF TourPlacement::frame(TourSide side, QSizeF size) const
{
    const double w = size.width();
    const double h = size.height();
    double alignedX = focus.left();
    if (align == Align::center)
        alignedX = focus.center().x() - w / 2;
    else if (align == Align::trailing)
        alignedX = focus.right() - w;
    // Beside a focus more than twice the card's height the card hangs 48 below its top; otherwise
    // the two are centred on each other. A card 170 high hangs beside a focus of 600 but is
    // centred beside one of 300.
    const double besideY = 2 * h < focus.height() ? focus.top() + 48 : focus.center().y() - h / 2;
    // Top and bottom are measured from the focus, but leading and trailing take their x from the
    // column. Nothing is clamped here, so the result may leave the window; choose relies on that
    // to reject a side.
    switch (side) {
    case TourSide::top: return {alignedX, focus.top() - gap - h, w, h};
    case TourSide::bottom: return {alignedX, focus.bottom() + gap, w, h};
    case TourSide::leading: return {column.left() - gap - w, besideY, w, h};
    case TourSide::trailing: return {column.right() + gap, besideY, w, h};
    case TourSide::inside: return {column.center().x() - w / 2, column.bottom() - h - 20, w, h};
    case TourSide::center: return {focus.center().x() - w / 2, focus.center().y() - h / 2, w, h};
    }
    return {};
}

TourSide TourPlacement::choose(QSizeF size, const QRectF& bounds) const
{
    const QRectF usable = grown(bounds, -safeInset);
    for (TourSide side : sides) {
        // These two are not tested for fit: they are the fallback below, which prefers the centre
        // if it is listed and otherwise gives inside, listed or not.
        if (side == TourSide::inside || side == TourSide::center)
            continue;
        const QRectF candidate = frame(side, size);
        const bool covers = std::any_of(avoid.begin(), avoid.end(),
                                        [&](const QRectF& rect) { return candidate.intersects(rect); });
        if (usable.contains(candidate) && !covers)
            return side;
    }
    return std::find(sides.begin(), sides.end(), TourSide::center) != sides.end() ? TourSide::center
                                                                                    : TourSide::inside;
}

QRectF TourPlacement::place(TourSide side, QSizeF size, const QRectF& bounds) const
{
    const double w = size.width();
    const double h = size.height();
    const QRectF safe = grown(bounds, -safeInset);
    // The centre is taken from the bounds here, whereas frame would centre on the focus.
    const QRectF unclamped = side == TourSide::center
                                 ? QRectF(bounds.center().x() - w / 2, bounds.center().y() - h / 2, w, h)
                                 : frame(side, size);
    // The inner maximum decides what happens when the card is wider than the safe area: with a
    // safe area from 10 to 290 and a width of 300, the limit would be -10, so 10 is used and the
    // card runs over at the right. The next line does the same for the height, keeping the top in
    // view.
    const double x = std::min(std::max(unclamped.left(), safe.left()), std::max(safe.right() - w, safe.left()));
    const double y = std::min(std::max(unclamped.top(), safe.top()), std::max(safe.bottom() - h, safe.top()));
    return {x, y, w, h};
}

}  // namespace ostrel
