/*
 * Keeps the set as a 32-bit mask in which a category's numeric value is its bit position. Copying
 * and comparing are therefore single integer operations, and bits() gives the mask as a compact
 * key.
 */
#pragma once

#include "ostrelkit/ScrubberCategory.h"

#include <cstdint>
#include <initializer_list>

namespace ostrel {

// A set of automatic-removal categories, one bit per category.
class ScrubberCategorySet {
public:
    constexpr ScrubberCategorySet() = default;
    constexpr ScrubberCategorySet(std::initializer_list<ScrubberCategory> categories)
    {
        for (const ScrubberCategory category : categories)
            insert(category);
    }

    // Built from the allScrubberCategories list, so a new category belongs to this set only once
    // it is listed there.
    static constexpr ScrubberCategorySet all()
    {
        ScrubberCategorySet set;
        for (const ScrubberCategory category : allScrubberCategories)
            set.insert(category);
        return set;
    }

    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr bool contains(ScrubberCategory category) const { return (bits_ & bit(category)) != 0; }
    constexpr void insert(ScrubberCategory category) { bits_ |= bit(category); }
    constexpr void remove(ScrubberCategory category) { bits_ &= ~bit(category); }
    constexpr uint32_t bits() const { return bits_; }

    constexpr bool operator==(const ScrubberCategorySet&) const = default;

private:
    // A category with the value 3 gives the mask 8. Values must stay below 32, the width of the
    // mask.
    static constexpr uint32_t bit(ScrubberCategory category) { return uint32_t{1} << static_cast<unsigned>(category); }

    uint32_t bits_ = 0;
};

}  // namespace ostrel
