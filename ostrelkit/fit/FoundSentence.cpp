/*
 * Tallies the marks by category, sorts the categories that occur by falling count and names the
 * first three. Counts of 4, 2, 1, 1 and 1 read as 9 found, three named items and "2 more".
 */
#include "ostrelkit/fit/FoundSentence.h"

#include "ostrelkit/detection/SecretCategoryText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ostrel {

std::optional<std::string> foundSentence(std::span<const Transcript::HighlightMark> detected)
{
    if (detected.empty())
        return std::nullopt;
    std::array<int64_t, allSecretCategories.size()> counts{};
    // The category's value is the index, so the enumerators must run from zero without gaps,
    // within the size of `allSecretCategories`.
    for (const auto& mark : detected)
        ++counts[static_cast<size_t>(mark.category)];

    std::vector<SecretCategory> found;
    for (const SecretCategory category : allSecretCategories)
        if (counts[static_cast<size_t>(category)] > 0)
            found.push_back(category);
    // Stable: equal counts keep the categories' own order.
    std::stable_sort(found.begin(), found.end(), [&](SecretCategory a, SecretCategory b) {
        return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
    });

    std::string items;
    int64_t rest = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const int64_t count = counts[static_cast<size_t>(found[i])];
        // From the fourth category on, the marks are added up, not the categories.
        if (i >= 3) {
            rest += count;
            continue;
        }
        if (!items.empty())
            items += ", ";
        items += std::to_string(count) + " " + foundNoun(found[i], count);
    }
    if (rest > 0)
        items += ", " + std::to_string(rest) + " more";
    return std::to_string(detected.size()) + " found: " + items + ".";
}

}  // namespace ostrel
