// The card group: a loose expression finds runs of 12 or more digits with single
// separators, the neighbourhood drops runs that belong to a link, a parameter or a word,
// and `cardWindows` looks inside each run for chains of whole digit groups that pass the
// Luhn check and the issuer table. One run may hold several card numbers, or none.

#include "ostrelkit/detection/rules/DetectorScan.h"
#include "ostrelkit/detection/AsciiUnits.h"

namespace ostrel {
namespace {

const DetectorRegex cardCandidate(uR"re((?<![0-9])[0-9](?:[ \t.\-\n]?[0-9]){11,40}(?![0-9]))re");
const DetectorRegex urlRegex(uR"re(https?://\S+|\bwww\.\S+)re");
const DetectorRegex cardLabel(uR"re((?i)(?:cc|card|visa|amex|mc|no)[#:.]?$)re");

constexpr std::string_view urlPrecheck[] = {"://", "www."};

struct DigitGroup {
    int64_t start = 0;
    int64_t end = 0;
    size_t first = 0;  // index of the group's first digit in the run's digits
    size_t count = 0;
};

}  // namespace

std::vector<IntRange> DetectorScan::cardWindows(U16View text, IntRange run)
{
    std::vector<DigitGroup> groups;
    DetectorScan::Digits digits;
    const int64_t upper = std::min(run.upper, static_cast<int64_t>(text.size()));
    for (int64_t i = std::max<int64_t>(run.lower, 0); i < upper; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        if (unit < u'0' || unit > u'9')
            continue;
        if (groups.empty() || groups.back().end != i)
            groups.push_back({i, i, digits.size(), 0});
        groups.back().end = i + 1;
        ++groups.back().count;
        digits.push_back(static_cast<uint8_t>(unit - u'0'));
    }

    std::vector<IntRange> found;
    size_t i = 0;
    while (i < groups.size()) {
        std::optional<size_t> best;
        size_t held = 0;
        for (size_t j = i; j < groups.size(); ++j) {
            // A group of one to three digits can only end a card number.
            if (j > i && groups[j - 1].count < 4)
                break;
            held += groups[j].count;
            if (held > 19)
                break;
            const std::span<const uint8_t> window(digits.data() + groups[i].first, held);
            if (held >= 12 && luhn(window) && issuerAccepts(window))
                best = j;
        }
        if (best) {
            found.push_back({groups[i].start, groups[*best].end});
            i = *best + 1;
        } else {
            ++i;
        }
    }
    return found;
}

void DetectorScan::cards()
{
    const auto candidates = cardCandidate.matches(ns);
    if (candidates.empty())
        return;
    std::vector<IntRange> urls;
    if (profile.hasAny(urlPrecheck))
        for (const RegexMatch& match : urlRegex.matches(ns))
            urls.push_back(match.range());

    const auto size = static_cast<int64_t>(ns.size());
    for (const RegexMatch& match : candidates) {
        const IntRange candidate = match.range();
        if (std::any_of(urls.begin(), urls.end(), [&](IntRange url) { return url.overlaps(candidate); }))
            continue;
        if (candidate.lower >= 1) {
            const char16_t before = ns[static_cast<size_t>(candidate.lower - 1)];
            if (before == u'/' || before == u'=')
                continue;
            // Digits glued to a word are a reference code, unless the word is a card label.
            if (isAsciiLetter(before) &&
                !cardLabel.firstMatch(ns, std::max<int64_t>(0, candidate.lower - 6), candidate.lower))
                continue;
        }
        if (candidate.upper < size) {
            const char16_t after = ns[static_cast<size_t>(candidate.upper)];
            if (isAsciiLetter(after) || after == u'&' || after == u'=')
                continue;
        }
        for (const IntRange window : cardWindows(ns, candidate))
            report(window, SecretCategory::creditCard);
    }
}

}  // namespace ostrel
