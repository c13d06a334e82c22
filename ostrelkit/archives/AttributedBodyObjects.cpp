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

std::vector<AttributedBody::Attributes> AttributedBody::Utf8Body::takeObjects()
{
    // The run of each mark, as `Body::objects` finds it counting UTF-16 units: every
    // scalar is one unit but those above U+FFFF, which are two. The text came out of the
    // decoder, so it is valid UTF-8.
    constexpr size_t none = SIZE_MAX;
    std::vector<size_t> runOfMark;
    size_t run = 0;
    auto lengthOf = [&](size_t r) -> uint64_t {
        return r < runs.size() ? static_cast<uint64_t>(std::max<int64_t>(runs[r].length, 0)) : 0;
    };
    uint64_t end = lengthOf(0);
    uint64_t unit = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        while (run < runs.size() && unit >= end) {
            ++run;
            end = end + std::min<uint64_t>(lengthOf(run), UINT64_MAX - end);
        }
        // U+FFFC is EF BF BC.
        if (width == 3 && i + 2 < text.size() && lead == 0xEF && static_cast<uint8_t>(text[i + 1]) == 0xBF &&
            static_cast<uint8_t>(text[i + 2]) == 0xBC)
            runOfMark.push_back(run < runs.size() ? run : none);
        unit += width == 4 ? 2 : 1;
        i += width;
    }
    // A run's attributes are moved to its last mark and copied to the others.
    std::vector<Attributes> found;
    found.reserve(runOfMark.size());
    for (size_t m = 0; m < runOfMark.size(); ++m) {
        const size_t r = runOfMark[m];
        if (r == none)
            found.emplace_back();
        else if (m + 1 < runOfMark.size() && runOfMark[m + 1] == r)
            found.push_back(runs[r].attributes);
        else
            found.push_back(std::move(runs[r].attributes));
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
