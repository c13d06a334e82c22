#pragma once

// The one table of a small category enumeration's cases and their stored names, from which
// its list of cases, its raw values and its hash all come.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace ostrel {

// Every case of `Category` with its raw value (the name it is stored under), in the order
// the cases are listed to the user.
template <class Category, size_t count>
struct CategoryCases {
    std::array<std::pair<Category, std::string_view>, count> names;

    constexpr std::array<Category, count> all() const
    {
        std::array<Category, count> cases{};
        for (size_t index = 0; index < count; ++index)
            cases[index] = names[index].first;
        return cases;
    }

    // The case's raw value; a value outside the table gives the first case's.
    constexpr std::string_view rawValue(Category category) const
    {
        for (const auto& [value, name] : names)
            if (value == category)
                return name;
        return names.front().second;
    }

    // The case of exactly that raw value (letter case counts), or nothing.
    constexpr std::optional<Category> fromRawValue(std::string_view text) const
    {
        for (const auto& [value, name] : names)
            if (name == text)
                return value;
        return std::nullopt;
    }
};

// A category hashes as its raw value, which `rawValue(category)` gives.
template <class Category>
struct CategoryHash {
    size_t operator()(Category category) const noexcept
    {
        return std::hash<std::string_view>()(rawValue(category));
    }
};

}  // namespace ostrel
