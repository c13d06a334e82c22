/*
 * Keeps the set as a 32-bit mask in which a category's numeric value is its bit position, so set
 * operations become bitwise ones. The mask stays private: outside code builds sets from categories
 * or from other sets.
 */
#pragma once

#include "ostrelkit/SecretCategory.h"

#include <cstdint>
#include <initializer_list>

namespace ostrel {

// A set of flag categories (the categories a detection looks for), one bit per category.
class SecretCategorySet {
public:
    constexpr SecretCategorySet() = default;
    constexpr SecretCategorySet(std::initializer_list<SecretCategory> categories)
    {
        for (const SecretCategory category : categories)
            insert(category);
    }

    // Follows the allSecretCategories list, so a new category must be added there to be included.
    static constexpr SecretCategorySet all()
    {
        SecretCategorySet set;
        for (const SecretCategory category : allSecretCategories)
            set.insert(category);
        return set;
    }

    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr bool contains(SecretCategory category) const { return (bits_ & bit(category)) != 0; }
    constexpr void insert(SecretCategory category) { bits_ |= bit(category); }
    constexpr void remove(SecretCategory category) { bits_ &= ~bit(category); }
    // The masks 6 and 3 share the bit 2, so the result holds just that category. An empty set
    // intersects nothing, not even itself.
    constexpr SecretCategorySet intersection(SecretCategorySet other) const { return fromBits(bits_ & other.bits_); }
    constexpr bool intersects(SecretCategorySet other) const { return (bits_ & other.bits_) != 0; }

    constexpr bool operator==(const SecretCategorySet&) const = default;

private:
    // Category values must stay below 32, the width of the mask.
    static constexpr uint32_t bit(SecretCategory category) { return uint32_t{1} << static_cast<unsigned>(category); }
    static constexpr SecretCategorySet fromBits(uint32_t bits)
    {
        SecretCategorySet set;
        set.bits_ = bits;
        return set;
    }

    uint32_t bits_ = 0;
};

}  // namespace ostrel
