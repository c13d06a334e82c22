#pragma once

// What screen readers see of the relationship timeline: the chart's pointer layer as one
// button with its summary, hint and increase and decrease actions; the limit line as a
// named element; the exact-dates popover, while open, as a dialog inside the timeline; the
// axis labels not at all.

namespace ostrel {

// Installs the timeline's accessibility factory once.
void installTimelineAccessibility();

}  // namespace ostrel
