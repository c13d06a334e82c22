#pragma once

// A conversation's history binned by day, week or month, with estimated transcript bytes.

#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/fit/TimelineBin.h"

#include <unicode/calendar.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// A conversation's whole history in brief: messages and estimated transcript bytes per
// day, week or month. It charts the history and lets the fit estimate judge a range
// without rendering it.
struct ConversationTimeline {
    using Unit = CalendarUnit;

    Unit unit = Unit::day;
    std::vector<TimelineBin> bins;  // consecutive, without gaps, empty periods included
    int64_t peak = 0;               // the largest `messages` of a bin
    int64_t totalMessages = 0;
    std::optional<DateRange> span;  // oldest to newest record

    // Transcript bytes a record is estimated at: the speaker's and the body's UTF-8 bytes,
    // 9 for the time, separators and line end, 12 per reaction, 21 for a day heading.
    static constexpr int64_t lineBytes = 9;
    static constexpr int64_t reactionBytes = 12;
    static constexpr int64_t dayHeadingBytes = 21;

    ConversationTimeline() = default;
    // Records in any order; periods by `calendar` (its zone, its first weekday). Spans
    // over 730 days are binned by month, over 120 days by week, others by day.
    ConversationTimeline(std::span<const MessageRecord> records, const icu::Calendar& calendar);

    // First bin's start to last bin's end; distant past to distant future without bins.
    DateRange domain() const;
    // Bytes and messages inside a range, each bin counting for the part of it covered.
    // Bytes are truncated, messages rounded (halves away from zero).
    int64_t bytes(DateRange range) const;
    int64_t messages(DateRange range) const;
    // The bin holding a date: 0 before the first, the last after the end.
    size_t binIndex(Date date) const;
    // The earliest start such that the bytes from it to `end` stay within `budget`;
    // nothing when everything before `end` fits.
    std::optional<Date> fitStart(Date end, int64_t budget) const;

    bool operator==(const ConversationTimeline&) const = default;
};

}  // namespace ostrel
