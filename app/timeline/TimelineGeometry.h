#pragma once

// Where things sit on the timeline's chart: the date-to-x scale every layer shares, the
// band, the limit line and its caption, the bars and the axis ticks.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/TimelineBin.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::TimelineGeometry {

// An x extent in points, lower first.
struct Span {
    double lo = 0;
    double hi = 0;
    bool operator==(const Span&) const = default;
};

// The x of a date over a chart of `width` showing `domain`; 0 when the domain has no length.
double xOf(Date date, DateRange domain, double width);
// The x extent a date range covers, each end limited to the chart.
Span xRange(DateRange range, DateRange domain, double width);
// The date under an x; positions beyond either edge give the domain's bounds.
Date dateAt(double x, double width, DateRange domain);

// One pass of the chart: the band's extent, the limit's x when there is a limit date, the
// limit held inside the band (the band's start without one), and whether the line shows.
struct Chart {
    Span band;
    std::optional<double> fitX;
    double clampedFitX = 0;
    bool showsLimit = false;
    bool operator==(const Chart&) const = default;
};
Chart chart(DateRange displayRange, DateRange domain, std::optional<Date> limitDate, double width);

// A bar's height in square-root units: none below one message, never under 12 % of the
// scale's top otherwise. The scale runs from 0 to `barScaleTop(peak)`.
double barHeight(int64_t messages, int64_t peak);
double barScaleTop(int64_t peak);
// The dates a bin's bar covers: its middle 60 %, or 72 % on a chart of more than 60 bins.
DateRange xBounds(const TimelineBin& bin, size_t binCount);

// The limit caption's leading edge: centred on the line, kept inside the chart.
double captionLeft(double captionWidth, double lineX, double chartWidth);

// One calendar label under the chart: the boundary, its text and the text's leading edge.
struct Tick {
    Date date;
    std::string label;
    double x = 0;
    bool operator==(const Tick&) const = default;
};
// Weeks up to 120 days, months up to 900, years beyond; each label at least 44 points after
// the last and 24 points clear of the trailing edge. In the default calendar and zone.
std::vector<Tick> axisTicks(DateRange domain, double width);

// Where a range handle for the bound at `x` stands: at `x`, or as near as it can while the
// handle and its shadow's spread stay whole between `left` and `right`.
double handleCentre(double x, double left, double right);

// Fixed measures of the chart.
constexpr double expandedHeight = 72;
constexpr double collapsedHeight = 20;
constexpr double axisHeight = 13;
constexpr double rowSpacing = 8;
constexpr double handleWidth = 6;
constexpr double handleHeight = 24;
// How far the handle's soft shadow spreads beyond its sides.
constexpr double handleShadowSpread = 1;
constexpr double tickSpacing = 44;
constexpr double tickTrailingClearance = 24;
constexpr double tickInset = 3;
constexpr double limitEdge = 1;
constexpr double captionAbove = 9;

}  // namespace ostrel::TimelineGeometry
