#pragma once

// Small timelines for the timeline view's tests: whole UTC days, weeks or months from a
// start, with the messages and bytes of each bin given.

#include "app/timeline/TimelineScene.h"

#include "support/FitTestSupport.h"

#include <cstdint>
#include <vector>

namespace ostrel::test {

constexpr double day = 86400;
// 2024-03-01 00:00:00 UTC, a Friday.
constexpr Date march1{1709251200.0};

inline Date at(double days) { return Date{march1.unixSeconds + days * day}; }

// Bins of `length` days each from March 1, 2024 (UTC), `bytes` bytes per message.
inline ConversationTimeline timelineOf(std::vector<int64_t> messages, double length = 1,
                                       ConversationTimeline::Unit unit = ConversationTimeline::Unit::day,
                                       int64_t bytes = 300)
{
    ConversationTimeline timeline;
    timeline.unit = unit;
    for (size_t i = 0; i < messages.size(); ++i) {
        const double from = static_cast<double>(i) * length;
        timeline.bins.push_back({at(from), at(from + length), messages[i], messages[i] * bytes});
        timeline.peak = std::max(timeline.peak, messages[i]);
        timeline.totalMessages += messages[i];
    }
    return timeline;
}

inline ContextTarget chatTarget(int64_t window = 8000)
{
    return ContextTarget{"chat", "ChatGPT", 128000, {PlanTier{"Free", window}}};
}

// A scene at rest over `timeline`: the preset All, a plan of `window` tokens, no meter.
inline TimelineScene sceneOf(ConversationTimeline timeline, int64_t window = 8000)
{
    TimelineScene scene;
    scene.timeline = std::move(timeline);
    scene.inputs.target = chatTarget(window);
    scene.inputs.plan = scene.inputs.target.pasteTiers.front();
    scene.inputs.conversationSpan = scene.timeline.domain();
    scene.now = Date{1781000000.0};  // June 2026
    return scene;
}

// The timeline tests run in US English on UTC.
class TimelineTest : public LocaleAndZone {
protected:
    void SetUp() override
    {
        LocaleAndZone::SetUp();
        use("UTC");
    }
};

}  // namespace ostrel::test
