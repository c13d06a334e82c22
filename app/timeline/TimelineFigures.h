#pragma once

// The figures of the relationship timeline, each a function of the model's scene and the
// panel's state: the shown and named ranges, the count, the fit verdict, the limit and the
// texts the header, the readout and screen readers show.

#include "app/timeline/TimelineScene.h"
#include "app/timeline/TimelineState.h"

#include "ostrelkit/base/DateRange.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::TimelineFigures {

// The brush; else the scope's bounds within the domain; else the whole domain.
DateRange displayRange(const TimelineScene& scene, const TimelineState& state);
// No brush and no scope render in flight: the model's own figures hold.
bool settled(const TimelineScene& scene, const TimelineState& state);
// The range the title names: the rendered scope's dates once settled, else the shown range
// up to the second before its end.
DateRange titleRange(const TimelineScene& scene, const TimelineState& state);
int64_t displayMessages(const TimelineScene& scene, const TimelineState& state);
bool displayFits(const TimelineScene& scene, const TimelineState& state);
// The earliest start from which everything up to the shown range's end fits; nothing when
// everything does.
std::optional<Date> limitDate(const TimelineScene& scene, const TimelineState& state);
// Trim to Fit is offered: the range does not fit and there is a start that would.
bool offersTrim(const TimelineScene& scene, const TimelineState& state);

// "Mar 5 to Jun 7", the title of the dates button.
std::string datesTitle(const TimelineScene& scene, const TimelineState& state);
// The hovered bin and its count, or the shown range's count.
std::string readout(const TimelineScene& scene, const TimelineState& state);
// "Mar 5 to Jun 7. 1,234 messages. Fits ChatGPT." and the like.
std::string accessibilitySummary(const TimelineScene& scene, const TimelineState& state);
// What a Left or Right on the timeline speaks once its range has settled: the new summary;
// when that reads as the one before the key (the start moved past days without messages, or
// could move no further), what the key did comes first, so that no key sounds like one
// that did nothing.
std::string keyMoveSpoken(const std::string& summaryBefore, const std::string& summaryAfter, Date startBefore,
                          Date startAfter);
// The chosen AI's name, with the plan when the AI has several.
std::string targetLabel(const TimelineScene& scene);
// What the chart's limit line is called: "<target> limit" expanded, "AI limit" collapsed.
std::string limitName(const TimelineScene& scene, bool expanded);

// Fixed words of the panel.
std::string hint(bool expanded);
std::optional<std::string> tooltip(bool expanded);

}  // namespace ostrel::TimelineFigures
