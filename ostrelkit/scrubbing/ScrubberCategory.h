#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace ostrel {

// The kinds of automatic removal. The raw values name them in the user's settings
// ("sensitive.scrubber." followed by the raw value).
enum class ScrubberCategory {
    phone,
    email,
    postalAddress,
    otp,
};

inline constexpr std::array<ScrubberCategory, 4> allScrubberCategories{{
    ScrubberCategory::phone,
    ScrubberCategory::email,
    ScrubberCategory::postalAddress,
    ScrubberCategory::otp,
}};

// The case's name, which is also its stored form ("phone").
std::string_view rawValue(ScrubberCategory category);
// The case of exactly that name (letter case counts), or nothing.
std::optional<ScrubberCategory> scrubberCategoryFromRawValue(std::string_view rawValue);

}  // namespace ostrel

template <>
struct std::hash<ostrel::ScrubberCategory> {
    size_t operator()(ostrel::ScrubberCategory category) const noexcept
    {
        return std::hash<std::string_view>()(ostrel::rawValue(category));
    }
};
