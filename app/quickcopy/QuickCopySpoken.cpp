/*
 * Compares two states of the list and keeps none itself, so the caller must hold on to the list
 * last heard.
 */
#include "app/quickcopy/QuickCopySpoken.h"

#include "app/style/SpokenText.h"

namespace ostrel {

std::optional<std::string> QuickCopySpoken::change(const List& before, const List& after)
{
    const bool newList = after.searched != before.searched || after.rows != before.rows;
    if (after.rows == 0) {
        // An unchanged empty list stays silent, so repeated refreshes don't repeat its sentence.
        if (!newList && after.empty == before.empty)
            return std::nullopt;
        return after.empty.empty() ? std::nullopt : std::optional<std::string>(after.empty);
    }
    if (newList) {
        const std::string count = SpokenText::conversations(after.rows);
        return after.highlighted.empty() ? count : count + ", " + after.highlighted;
    }
    return std::nullopt;
}

}  // namespace ostrel
