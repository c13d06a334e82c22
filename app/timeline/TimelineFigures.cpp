/*
 * Derives the ranges, counts and sentences the timeline shows, as pure functions that store
 * nothing. Most of them start from displayRange(), the range on screen, and ask settled() which
 * source to trust: the model's rendered figures when nothing is in motion, or an estimate from the
 * timeline's bins while the user brushes or a render runs. Title, count and fit verdict share that
 * test, so they change source together.
 */
#include "app/timeline/TimelineFigures.h"

#include "app/timeline/TimelineText.h"

#include "ostrelkit/base/DateSkeleton.h"
#include "ostrelkit/fit/FitText.h"
#include "ostrelkit/fit/ScopeText.h"
#include "ostrelkit/fit/TokenMeter.h"

#include <algorithm>

namespace ostrel::TimelineFigures {

namespace {

// Ranges end at the first moment after their last day, so names step back by this much: an end at
// midnight on Jun 8 is called Jun 7.
constexpr double oneSecond = 1;
constexpr double bytesPerToken = 3.0;

}  // namespace

DateRange displayRange(const TimelineScene& scene, const TimelineState& state)
{
    if (state.brush)
        return *state.brush;
    const DateRange domain = scene.timeline.domain();
    if (const auto& bounds = scene.inputs.activeBounds) {
        const Date lower = std::max(bounds->lower, domain.lower);
        const Date upper = std::min(bounds->upper, domain.upper);
        // Bounds wholly outside the conversation cross over when clamped: January bounds on a
        // March to June domain give a lower date after the upper. The whole domain is shown then.
        // Equal dates pass as an empty range.
        if (!(lower > upper))
            return {lower, upper};
    }
    return domain;
}

bool settled(const TimelineScene& scene, const TimelineState& state)
{
    return !state.brush && !scene.renderInFlight;
}

DateRange titleRange(const TimelineScene& scene, const TimelineState& state)
{
    const auto& stats = scene.inputs.stats;
    // Both dates must be present; with one missing the title falls back to the shown range.
    if (settled(scene, state) && stats && stats->rangeStart && stats->rangeEnd)
        return {*stats->rangeStart, *stats->rangeEnd};
    const DateRange shown = displayRange(scene, state);
    // The maximum keeps an empty range from ending a second before it starts.
    return {shown.lower, std::max(shown.lower, Date{shown.upper.unixSeconds - oneSecond})};
}

int64_t displayMessages(const TimelineScene& scene, const TimelineState& state)
{
    if (settled(scene, state)) {
        if (scene.inputs.stats)
            return scene.inputs.stats->messages;
        // Without stats, a meter that counted no messages still settles the answer; other meter
        // counts are not used, and the bins are summed.
        if (scene.inputs.meter && scene.inputs.meter->messageCount == 0)
            return 0;
    }
    return scene.timeline.messages(displayRange(scene, state));
}

bool displayFits(const TimelineScene& scene, const TimelineState& state)
{
    // A settled scene compares the measured tokens with the limit of the meter's own window.
    // Exactly at the limit still fits.
    if (settled(scene, state) && scene.inputs.meter)
        return scene.inputs.meter->tokens <= pasteLimit(scene.inputs.meter->window);
    const auto bytes = static_cast<double>(scene.timeline.bytes(displayRange(scene, state)));
    // Estimated as bytes / 3 * ratio, with the fraction dropped: 300,000 bytes at a ratio of 1.5
    // make 150,000 tokens.
    const auto tokens = static_cast<int64_t>(bytes / bytesPerToken * scene.ratio);
    return tokens <= pasteLimit(scene.inputs.plan.window);
}

std::optional<Date> limitDate(const TimelineScene& scene, const TimelineState& state)
{
    // Only the end of the range matters, so dragging the start leaves the limit where it is.
    return scene.estimate().fitStart(displayRange(scene, state).upper);
}

bool offersTrim(const TimelineScene& scene, const TimelineState& state)
{
    return !displayFits(scene, state) && limitDate(scene, state).has_value();
}

std::string datesTitle(const TimelineScene& scene, const TimelineState& state)
{
    return ScopeText::dates(titleRange(scene, state), scene.now);
}

std::string readout(const TimelineScene& scene, const TimelineState& state)
{
    const auto& bins = scene.timeline.bins;
    // A brush hides the hover text, so the count follows the drag. The check for empty bins must
    // come before the lookup, which indexes into them.
    if (state.hoverDate && !state.brush && !bins.empty()) {
        const TimelineBin& bin = bins[scene.timeline.binIndex(*state.hoverDate)];
        return TimelineText::binTitle(bin, scene.timeline.unit) + " · " + TimelineText::messages(bin.messages);
    }
    return TimelineText::messages(displayMessages(scene, state));
}

std::string targetLabel(const TimelineScene& scene)
{
    return FitText::targetLabel(scene.inputs);
}

std::string accessibilitySummary(const TimelineScene& scene, const TimelineState& state)
{
    const std::string fit = (displayFits(scene, state) ? "Fits " : "Too long for ") + scene.inputs.target.name + ".";
    return ScopeText::dates(titleRange(scene, state), scene.now) + ". " +
           ScopeText::groupedNumber(displayMessages(scene, state)) + " messages. " + fit;
}

std::string keyMoveSpoken(const std::string& summaryBefore, const std::string& summaryAfter, Date startBefore,
                          Date startAfter)
{
    // The order matters: a changed summary already tells what happened, so the start dates are
    // compared only when the two texts are equal.
    if (summaryAfter != summaryBefore)
        return summaryAfter;
    if (startAfter == startBefore)
        return "The start can move no further. " + summaryAfter;
    return "Start moved to " + dateBySkeleton(startAfter, "yMMMd") + ", no messages in between. " + summaryAfter;
}

std::string limitName(const TimelineScene& scene, bool expanded)
{
    return expanded ? targetLabel(scene) + " limit" : "AI limit";
}

std::string hint(bool expanded)
{
    // The keys that adjust it here: Left and Right move the start date.
    return expanded ? "Opens exact date fields. Left and Right move the start date."
                    : "Opens the timeline. Left and Right move the start date.";
}

std::optional<std::string> tooltip(bool expanded)
{
    if (expanded)
        return std::nullopt;
    return "The whole conversation. Click or drag to choose dates.";
}

}  // namespace ostrel::TimelineFigures
