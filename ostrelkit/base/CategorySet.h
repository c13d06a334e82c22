#pragma once

// A bit set over the cases of a small category enumeration.

#include <cstdint>
#include <initializer_list>

namespace ostrel {

// A set of the cases of a small category enumeration, one bit per category. `allCategories`
// lists every case, for `all()`.
template <class Category, const auto& allCategories>
class CategorySet {
public:
    constexpr CategorySet() = default;
    constexpr CategorySet(std::initializer_list<Category> categories)
    {
        for (const Category category : categories)
            insert(category);
    }

    static constexpr CategorySet all()
    {
        CategorySet set;
        for (const Category category : allCategories)
            set.insert(category);
        return set;
    }

    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr bool contains(Category category) const { return (bits_ & bit(category)) != 0; }
    constexpr void insert(Category category) { bits_ |= bit(category); }
    constexpr void remove(Category category) { bits_ &= ~bit(category); }
    constexpr CategorySet intersection(CategorySet other) const { return fromBits(bits_ & other.bits_); }
    constexpr bool intersects(CategorySet other) const { return (bits_ & other.bits_) != 0; }
    constexpr uint32_t bits() const { return bits_; }

    constexpr bool operator==(const CategorySet&) const = default;

private:
    static constexpr uint32_t bit(Category category) { return uint32_t{1} << static_cast<unsigned>(category); }
    static constexpr CategorySet fromBits(uint32_t bits)
    {
        CategorySet set;
        set.bits_ = bits;
        return set;
    }

    uint32_t bits_ = 0;
};

}  // namespace ostrel
