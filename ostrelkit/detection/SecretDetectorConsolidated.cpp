#include "ostrelkit/detection/SecretDetector.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel {

int SecretDetector::priority(SecretCategory category)
{
    switch (category) {
    case SecretCategory::invisibleInk: return 0;
    case SecretCategory::creditCard: return 1;
    case SecretCategory::ssn: return 2;
    case SecretCategory::bankAccount: return 3;
    case SecretCategory::idNumber: return 4;
    case SecretCategory::recoveryKey: return 5;
    case SecretCategory::seedPhrase: return 6;
    case SecretCategory::apiKey: return 7;
    case SecretCategory::standingCode: return 8;
    case SecretCategory::password: return 9;
    }
    return 10;
}

namespace {

std::vector<DetectedSecret> consolidateMessage(std::vector<DetectedSecret> group)
{
    std::stable_sort(group.begin(), group.end(), [](const DetectedSecret& a, const DetectedSecret& b) {
        if (a.range.lower != b.range.lower)
            return a.range.lower < b.range.lower;
        if (a.range.length() != b.range.length())
            return a.range.length() > b.range.length();
        return SecretDetector::priority(a.category) < SecretDetector::priority(b.category);
    });

    // Merge overlapping findings of one category into the latest kept one that overlaps.
    // Kept findings stay sorted by lower bound (a merge never lowers it), so a category
    // whose kept findings all end at or before the current start cannot overlap it.
    std::vector<DetectedSecret> kept;
    std::unordered_map<SecretCategory, std::vector<size_t>> keptOf;
    std::unordered_map<SecretCategory, int64_t> furthestOf;
    for (const DetectedSecret& finding : group) {
        auto& indices = keptOf[finding.category];
        auto& furthest = furthestOf.try_emplace(finding.category, INT64_MIN).first->second;
        std::optional<size_t> into;
        if (!finding.range.isEmpty() && furthest > finding.range.lower) {
            for (auto k = indices.rbegin(); k != indices.rend(); ++k) {
                const IntRange r = kept[*k].range;
                if (!r.isEmpty() && r.overlaps(finding.range)) {
                    into = *k;
                    break;
                }
            }
        }
        if (into) {
            IntRange& r = kept[*into].range;
            r = {std::min(r.lower, finding.range.lower), std::max(r.upper, finding.range.upper)};
            furthest = std::max(furthest, r.upper);
        } else {
            indices.push_back(kept.size());
            kept.push_back(finding);
            furthest = std::max(furthest, finding.range.upper);
        }
    }

    // Drop a finding that another contains when that other comes earlier or is strictly
    // longer; of identical ranges the earlier (higher-priority) one survives.
    std::vector<DetectedSecret> result;
    result.reserve(kept.size());
    int64_t furthestBefore = INT64_MIN;
    for (size_t i = 0; i < kept.size(); ++i) {
        const IntRange r = kept[i].range;
        bool contained = furthestBefore >= r.upper && i > 0;
        // Earlier findings all start at or before this one; a later one can contain it only
        // by starting at the same place and reaching further.
        for (size_t j = i + 1; !contained && j < kept.size() && kept[j].range.lower == r.lower; ++j)
            contained = kept[j].range.upper > r.upper;
        if (!contained)
            result.push_back(kept[i]);
        furthestBefore = std::max(furthestBefore, r.upper);
    }
    return result;
}

}  // namespace

std::vector<DetectedSecret> SecretDetector::consolidated(const std::vector<DetectedSecret>& findings)
{
    std::vector<std::vector<DetectedSecret>> groups;
    std::unordered_map<std::string_view, size_t> groupOf;
    for (const DetectedSecret& finding : findings) {
        const auto [at, inserted] = groupOf.try_emplace(finding.guid, groups.size());
        if (inserted)
            groups.emplace_back();
        groups[at->second].push_back(finding);
    }
    std::vector<DetectedSecret> result;
    for (auto& group : groups)
        for (DetectedSecret& finding : consolidateMessage(std::move(group)))
            result.push_back(std::move(finding));
    return result;
}

}  // namespace ostrel
