// The questions asked of a built timeline. They walk the bins only, never the records, so
// views may ask them while the user drags.

#include "ostrelkit/fit/ConversationTimeline.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

template <typename Count>
double prorated(const std::vector<TimelineBin>& bins, DateRange range, Count count)
{
    // Assumes a bin's count is spread evenly over its time: a range covering 6 hours of a one-day
    // bin with 10 messages adds 2.5.
    double sum = 0;
    for (const TimelineBin& bin : bins) {
        const double from = std::max(range.lower.unixSeconds, bin.start.unixSeconds);
        const double to = std::min(range.upper.unixSeconds, bin.end.unixSeconds);
        // Besides skipping bins outside the range, this keeps the divisor above zero, since an
        // overlap needs a bin of positive length.
        if (to > from)
            sum += static_cast<double>(count(bin)) * ((to - from) / (bin.end.unixSeconds - bin.start.unixSeconds));
    }
    return sum;
}

}  // namespace

DateRange ConversationTimeline::domain() const
{
    if (bins.empty())
        return DateRange{Date::distantPast(), Date::distantFuture()};
    return DateRange{bins.front().start, bins.back().end};
}

int64_t ConversationTimeline::bytes(DateRange range) const
{
    return static_cast<int64_t>(prorated(bins, range, [](const TimelineBin& bin) { return bin.bytes; }));
}

int64_t ConversationTimeline::messages(DateRange range) const
{
    return static_cast<int64_t>(std::round(prorated(bins, range, [](const TimelineBin& bin) { return bin.messages; })));
}

size_t ConversationTimeline::binIndex(Date date) const
{
    if (bins.size() <= 1 || date <= bins.front().start)
        return 0;
    size_t low = 0;
    size_t high = bins.size() - 1;
    while (low < high) {
        // Rounds up so that `low = mid` always advances; rounding down would loop forever once
        // high is low + 1. The bin at low starts no later than the date throughout.
        const size_t mid = (low + high + 1) / 2;
        if (bins[mid].start <= date)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

std::optional<Date> ConversationTimeline::fitStart(Date end, int64_t budget) const
{
    const auto limit = static_cast<double>(budget);
    double total = 0;
    // Walks from the newest bin back, counting only the part of a bin that lies before `end`.
    for (auto bin = bins.rbegin(); bin != bins.rend(); ++bin) {
        if (!(bin->start < end))
            continue;
        const double start = bin->start.unixSeconds;
        const double top = std::min(end.unixSeconds, bin->end.unixSeconds);
        const double part =
            top > start ? static_cast<double>(bin->bytes) * ((top - start) / (bin->end.unixSeconds - start)) : 0;
        if (limit < total + part) {
            // The budget runs out inside this bin, so the start is placed in proportion. With 500
            // allowed, 300 used and a full one-day bin of 800 bytes, 200 / 800 puts it 21,600
            // seconds before the bin's end. A budget below zero is clamped and gives the top
            // itself.
            const double remaining = std::max(0.0, limit - total);
            const double fraction = part > 0 ? remaining / part : 0;
            return Date{top - (top - start) * fraction};
        }
        total += part;
    }
    return std::nullopt;
}

}  // namespace ostrel
