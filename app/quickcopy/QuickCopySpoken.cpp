#include "app/quickcopy/QuickCopySpoken.h"

namespace ostrel {

std::string QuickCopySpoken::count(int rows)
{
    return std::to_string(rows) + (rows == 1 ? " conversation" : " conversations");
}

std::optional<std::string> QuickCopySpoken::change(const List& before, const List& after)
{
    const bool newList = after.searched != before.searched || after.rows != before.rows;
    if (after.rows == 0) {
        if (!newList && after.empty == before.empty)
            return std::nullopt;
        return after.empty.empty() ? std::nullopt : std::optional<std::string>(after.empty);
    }
    if (newList)
        return after.highlighted.empty() ? count(after.rows) : count(after.rows) + ", " + after.highlighted;
    if (after.highlighted != before.highlighted && !after.highlighted.empty())
        return after.highlighted;
    return std::nullopt;
}

}  // namespace ostrel
