/*
 * Sorts a conversation's records into calendar periods and lays them out as a row of bins with
 * message counts and estimated bytes. The date span is found first because it decides the unit.
 * One pass over the records then fills a table keyed by period start, and a last walk from the
 * first period to the last turns the table into bins. Without records the members keep their
 * defaults.
 */
#include "ostrelkit/fit/ConversationTimeline.h"

#include "ostrelkit/base/DateInterval.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {
namespace {

struct Counts {
    int64_t messages = 0;
    int64_t bytes = 0;
};

ConversationTimeline::Unit unitFor(DateRange span)
{
    // Both limits are strict, so a span of exactly 120 days is still binned by day.
    const double days = (span.upper.unixSeconds - span.lower.unixSeconds) / 86'400.0;
    if (days > 730)
        return ConversationTimeline::Unit::month;
    if (days > 120)
        return ConversationTimeline::Unit::week;
    return ConversationTimeline::Unit::day;
}

}  // namespace

ConversationTimeline::ConversationTimeline(std::span<const MessageRecord> records, const icu::Calendar& userCalendar)
{
    if (records.empty())
        return;
    const auto [oldest, newest] = std::minmax_element(records.begin(), records.end(),
                                                      [](const auto& a, const auto& b) { return a.date < b.date; });
    const Date first = oldest->date;
    const Date last = newest->date;
    span = DateRange{first, last};
    unit = unitFor(*span);
    totalMessages = static_cast<int64_t>(records.size());

    const std::unique_ptr<icu::Calendar> calendar = periodCalendar(userCalendar);
    const DateInterval noDay{Date::distantFuture(), Date::distantFuture()};
    DateInterval currentDay = noDay;
    Date periodKey = first;
    std::unordered_set<double> seenDays;
    std::unordered_map<double, Counts> table;

    // Records of one day mostly come together, so the calendar is asked once a day.
    for (const MessageRecord& record : records) {
        bool firstOfDay = false;
        if (!currentDay.contains(record.date)) {
            const Date dayStart = periodStart(*calendar, Unit::day, record.date).value_or(record.date);
            const Date dayEnd = std::max(dayStart, nextPeriodStart(*calendar, Unit::day, dayStart).value_or(dayStart));
            // When the calendar gives no later day end, the placeholder interval stays and the
            // next record asks again.
            currentDay = dayStart < dayEnd ? DateInterval{dayStart, dayEnd} : noDay;
            // Records may return to a day seen earlier; the set makes its heading count only once.
            firstOfDay = seenDays.insert(dayStart.unixSeconds).second;
            // The key is kept for the whole day, which works because weeks and months change only
            // at a day's start.
            periodKey = unit == Unit::day ? dayStart
                                          : periodStart(*calendar, unit, record.date).value_or(record.date);
        }
        // A 4-byte speaker, a 20-byte text and 2 reactions, first of their day, give 4 + 9 + 20 +
        // 24 + 21 = 78.
        const auto bytes = static_cast<int64_t>(record.speaker.size()) + lineBytes +
                           static_cast<int64_t>(record.text.size()) +
                           reactionBytes * static_cast<int64_t>(record.reactions.size()) +
                           (firstOfDay ? dayHeadingBytes : 0);
        Counts& counts = table[periodKey.unixSeconds];
        counts.messages += 1;
        counts.bytes += bytes;
    }

    Date cursor = periodStart(*calendar, unit, first).value_or(first);
    const Date lastStart = periodStart(*calendar, unit, last).value_or(last);
    const Date end = nextPeriodStart(*calendar, unit, lastStart).value_or(last);
    while (cursor < end) {
        const Date next = nextPeriodStart(*calendar, unit, cursor).value_or(end);
        // The lookup needs the exact start the record pass used as key; a period without records
        // gets a bin of zeros, which keeps the row gapless.
        const auto found = table.find(cursor.unixSeconds);
        const Counts counts = found == table.end() ? Counts{} : found->second;
        bins.push_back(TimelineBin{cursor, next, counts.messages, counts.bytes});
        peak = std::max(peak, counts.messages);
        cursor = next;
    }
}

}  // namespace ostrel
