#pragma once

// Which rectangles of the window a tour step uncovers, and where its callout card goes:
// an ordered search of sides on which a card of the asked size fits without covering the
// step's areas, with a fallback inside the step's column or at the centre.

#include "app/tour/TourStep.h"
#include "app/tourcore/TourTarget.h"

#include <QRectF>
#include <QSizeF>

#include <map>
#include <optional>
#include <vector>

namespace ostrel {

enum class TourSide { top, bottom, leading, trailing, inside, center };

struct TourPlacement {
    enum class Align { leading, center, trailing };

    static constexpr double safeInset = 12;

    QRectF focus;
    QRectF column;
    std::vector<QRectF> avoid;
    std::vector<TourSide> sides;
    Align align = Align::leading;
    double gap = 14;

    // The side for a card of `size` within `bounds`.
    TourSide choose(QSizeF size, const QRectF& bounds) const;
    // The card's rectangle on a side, before it is kept inside the window.
    QRectF frame(TourSide side, QSizeF size) const;
    // Where a measured card of `size` goes on `side`: the side's frame (or the centre of
    // `bounds`) kept 12 points inside `bounds`.
    QRectF place(TourSide side, QSizeF size, const QRectF& bounds) const;
};

// The side a step's card goes on, and the size it is laid out at there.
struct TourCallout {
    TourSide side = TourSide::inside;
    QSizeF size;
};

struct TourSpot {
    TourStep step;
    std::map<TourTarget, QRectF> frames;
    QRectF bounds;

    // The rectangles to uncover, in order; none when the step has none or its areas are missing.
    std::vector<QRectF> holes() const;
    // The placement for the step; `chip` is the flagged chip on screen on the reading step.
    TourPlacement placement(const std::optional<QRectF>& chip) const;
    // The nominal card size the side is chosen for.
    static QSizeF calloutSize(TourStep step);
    // The narrowest the reading step's card is drawn to stand beside the page band.
    static constexpr double narrowestCallout = 240;
    // The side for the step's card and its size: the nominal card on the side `placement`
    // chooses, except on the reading step where that card would lie over the page band it
    // points into (a window too narrow for it beside the band): there a card narrowed to
    // the room beside the band, down to `narrowestCallout`, as tall as its words then need.
    TourCallout callout(const TourPlacement& placement) const;
    // The corner radius of the cut-out and ring.
    double radius() const;
};

// A rectangle extended by `by` points on every side.
inline QRectF grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

}  // namespace ostrel
