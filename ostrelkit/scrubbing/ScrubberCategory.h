#pragma once

// The kinds of automatic removal, with the raw values that name them in the user's settings.

#include "ostrelkit/base/CategoryCases.h"

#include <optional>
#include <string_view>

namespace ostrel {

// The raw values name the categories in the user's settings ("sensitive.scrubber."
// followed by the raw value).
enum class ScrubberCategory {
    phone,
    email,
    postalAddress,
    otp,
};

inline constexpr CategoryCases<ScrubberCategory, 4> scrubberCategoryCases{{{
    {ScrubberCategory::phone, "phone"},
    {ScrubberCategory::email, "email"},
    {ScrubberCategory::postalAddress, "postalAddress"},
    {ScrubberCategory::otp, "otp"},
}}};

inline constexpr auto allScrubberCategories = scrubberCategoryCases.all();

// The case's name, which is also its stored form ("phone").
constexpr std::string_view rawValue(ScrubberCategory category) { return scrubberCategoryCases.rawValue(category); }
// The case of exactly that name (letter case counts), or nothing.
constexpr std::optional<ScrubberCategory> scrubberCategoryFromRawValue(std::string_view rawValue)
{
    return scrubberCategoryCases.fromRawValue(rawValue);
}

}  // namespace ostrel

template <>
struct std::hash<ostrel::ScrubberCategory> : ostrel::CategoryHash<ostrel::ScrubberCategory> {};
