#include "app/page/AvatarPalette.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(AvatarPalette, TintIndexFollowsTheScalarsOfTheTitle)
{
    struct Case {
        const char* title;
        int index;
    };
    const Case cases[] = {
        {"", 5},
        {"Alice", 3},
        {"Mom", 6},
        // Its 64-bit value wraps to a negative number; the index is its lowest three bits.
        {"Family Group", 4},
        // Scalars, not characters: a precomposed ë and e with a combining diaeresis differ.
        {"Zo\u00EB", 1},
        {"Zoe\u0308", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(AvatarPalette::tintIndex(c.title), c.index);
    }
    EXPECT_EQ(AvatarPalette::tint("Alice"), DynamicColor(PaletteColor::avatarRed));
    EXPECT_EQ(AvatarPalette::tint("Family Group"), DynamicColor(PaletteColor::avatarYellow));
}

TEST(AvatarPalette, TintIndexAgreesWithTheSumOfScalars)
{
    // A long title wraps the hash many times; the residue rule still holds.
    std::string title;
    int sum = 0;
    for (int i = 0; i < 200; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        title += c;
        sum += c;
    }
    EXPECT_EQ(AvatarPalette::tintIndex(title), (5 + sum) % 8);
}

TEST(AvatarPalette, MonogramTakesTheFirstLetterOfTheFirstTwoWords)
{
    struct Case {
        const char* title;
        std::optional<std::string> monogram;
    };
    const Case cases[] = {
        {"alice smith", "AS"},
        {"Dr. John Smith", "DJ"},
        {"42 Bob", "B"},
        {"mary-jane watson", "MW"},
        {"+1 555 123 4567", std::nullopt},
        {"", std::nullopt},
        {"   spaced   out  ", "SO"},
        // Upper-casing can lengthen it.
        {"\u00DFeta x", "SSX"},
        // Only the space splits words.
        {"Anne\u00A0Marie", "A"},
        {"\u00C9mile Zola", "\u00C9Z"},
    };
    for (const Case& c : cases) {
        const auto result = AvatarPalette::monogram(c.title);
        SCOPED_TRACE(std::string(c.title) + " gave " + result.value_or("(none)"));
        EXPECT_EQ(result, c.monogram);
    }
}
