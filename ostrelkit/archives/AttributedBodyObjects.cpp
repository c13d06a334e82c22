#include "ostrelkit/archives/AttributedBody.h"

#include <algorithm>
#include <limits>

namespace ostrel {
namespace {

constexpr char16_t objectReplacement = u'\uFFFC';

// A whole decimal integer: an optional sign and at least one digit, within 64 bits.
std::optional<int64_t> partNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits too.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        const int digit = text[i] - '0';
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<int64_t>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

}  // namespace

std::vector<AttributedBody::Attributes> AttributedBody::Body::objects() const
{
    std::vector<Attributes> found;
    size_t run = 0;
    // Run lengths come from the archive; saturate rather than overflow.
    auto lengthOf = [&](size_t r) -> uint64_t {
        return r < runs.size() ? static_cast<uint64_t>(std::max<int64_t>(runs[r].length, 0)) : 0;
    };
    uint64_t end = lengthOf(0);
    for (size_t p = 0; p < text.size(); ++p) {
        while (run < runs.size() && p >= end) {
            ++run;
            end = end + std::min<uint64_t>(lengthOf(run), UINT64_MAX - end);
        }
        if (text[p] == objectReplacement)
            found.push_back(run < runs.size() ? runs[run].attributes : Attributes{});
    }
    return found;
}

std::optional<AttributedBody::Body> AttributedBody::Body::removingParts(const std::set<int64_t>& parts) const
{
    const bool hasParts = std::any_of(runs.begin(), runs.end(),
                                      [](const Run& run) { return run.attributes.contains(messagePartKey); });
    if (!hasParts)
        return std::nullopt;
    const uint64_t length = text.size();
    uint64_t start = 0;
    Body kept;
    for (const Run& run : runs) {
        const uint64_t span = static_cast<uint64_t>(std::max<int64_t>(run.length, 0));
        const uint64_t end = std::min(length, start + std::min(span, length));
        std::optional<int64_t> part;
        if (const auto found = run.attributes.find(messagePartKey); found != run.attributes.end())
            part = partNumber(found->second);
        const bool dropped = start >= end || (part && parts.contains(*part));
        if (!dropped) {
            kept.text.append(text, start, end - start);
            kept.runs.push_back(Run{static_cast<int64_t>(end - start), run.attributes});
        }
        start = std::max(start, end);
    }
    if (start < length)
        kept.text.append(text, start);
    return kept;
}

}  // namespace ostrel
