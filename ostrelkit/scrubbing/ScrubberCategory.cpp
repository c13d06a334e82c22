/*
 * Translates a category to its settings name and back by walking one table of pairs. Both
 * directions read the same rows, so a name written out reads back as the same category, while
 * another spelling such as "Phone" gives nothing.
 */
#include "ostrelkit/scrubbing/ScrubberCategory.h"

namespace ostrel {
namespace {

constexpr std::array<std::pair<ScrubberCategory, std::string_view>, 4> names{{
    {ScrubberCategory::phone, "phone"},
    {ScrubberCategory::email, "email"},
    {ScrubberCategory::postalAddress, "postalAddress"},
    {ScrubberCategory::otp, "otp"},
}};

}  // namespace

std::string_view rawValue(ScrubberCategory category)
{
    for (const auto& [value, name] : names)
        if (value == category)
            return name;
    return "phone";  // unreachable: every case is listed
}

std::optional<ScrubberCategory> scrubberCategoryFromRawValue(std::string_view rawValue)
{
    for (const auto& [value, name] : names)
        if (name == rawValue)
            return value;
    return std::nullopt;
}

}  // namespace ostrel
