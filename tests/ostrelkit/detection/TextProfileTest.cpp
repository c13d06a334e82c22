#include "ostrelkit/detection/TextProfile.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A valid twelve-word phrase (the BIP-39 test vector of all-zero entropy).
const std::u16string phrase = u"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                              u"abandon about";

TEST(TextProfile, CountsInOnePass)
{
    const TextProfile profile(u"Call 555-0132 at 10:30; token\tabcdefghijklmnop\u00E9 ok", true);
    EXPECT_EQ(profile.digits, 11);
    EXPECT_EQ(profile.longestDigitRun, 4);
    EXPECT_EQ(profile.colons, 1);
    EXPECT_TRUE(profile.nonASCII);
    EXPECT_EQ(profile.longestToken, 17);
    EXPECT_EQ(profile.longTokens, (std::vector<IntRange>{{30, 47}}));
    EXPECT_EQ(profile.lower.size(), 50u);
    EXPECT_EQ(profile.lower.substr(0, 4), "call");
    EXPECT_EQ(static_cast<uint8_t>(profile.lower[46]), 128);
    EXPECT_FALSE(profile.open);
}

// Letters, the most common units, end a run of digits and start a token like any other
// character that is not white space.
TEST(TextProfile, LettersEndDigitRunsAndStartTokens)
{
    struct Case {
        std::u16string text;
        int64_t digits;
        int64_t longestDigitRun;
        int64_t longestToken;
        std::vector<IntRange> longTokens;
        std::string lower;
    };
    const Case cases[] = {
        {u"a1B22c333D", 6, 3, 10, {}, "a1b22c333d"},
        {u"12 Ab345", 5, 3, 5, {}, "12 ab345"},
        {u"x\tAbcdefghijklmnopQ 9", 1, 1, 17, {{2, 19}}, "x\tabcdefghijklmnopq 9"},
        {u"Z", 0, 0, 1, {}, "z"},
    };
    for (const Case& c : cases) {
        const TextProfile profile(c.text, true);
        EXPECT_EQ(profile.digits, c.digits) << toUtf8(c.text);
        EXPECT_EQ(profile.longestDigitRun, c.longestDigitRun) << toUtf8(c.text);
        EXPECT_EQ(profile.longestToken, c.longestToken) << toUtf8(c.text);
        EXPECT_EQ(profile.longTokens, c.longTokens) << toUtf8(c.text);
        EXPECT_EQ(profile.lower, c.lower) << toUtf8(c.text);
        EXPECT_FALSE(profile.nonASCII);
    }
}

TEST(TextProfile, EmptyTextIsAllZero)
{
    EXPECT_EQ(TextProfile(u"", true), TextProfile());
}

TEST(TextProfile, WordTestsNeverCrossNonAscii)
{
    const TextProfile profile(u"pass\u00E9word WiFi", true);
    EXPECT_TRUE(profile.has("pass"));
    EXPECT_TRUE(profile.has("wifi"));
    EXPECT_FALSE(profile.has("password"));
    EXPECT_FALSE(profile.has("a longer word than the text itself"));
    EXPECT_TRUE(profile.hasAny({"zzz", "wifi"}));
    EXPECT_FALSE(profile.hasAny({}));
    EXPECT_FALSE(profile.hasAny({""}));
}

TEST(TextProfile, UngatedOpensEveryGate)
{
    const TextProfile profile(u"hello", false);
    EXPECT_TRUE(profile.open);
    EXPECT_EQ(profile.digits, TextProfile::unbounded);
    EXPECT_EQ(profile.bipRun, TextProfile::unbounded);
    EXPECT_EQ(profile.longTokens, (std::vector<IntRange>{{0, 5}}));
    EXPECT_TRUE(profile.lower.empty());
    EXPECT_TRUE(profile.has("anything"));
    EXPECT_TRUE(profile.hasAny({"x"}));
    EXPECT_FALSE(profile.hasAny({}));
}

TEST(TextProfile, WordListRuns)
{
    struct Case {
        std::u16string text;
        int64_t words;
        int64_t run;
    };
    const Case cases[] = {
        {phrase, 12, 12},
        // One other word bridges two runs and is not counted itself.
        {u"abandon abandon abandon abandon abandon abandon xyzzy abandon abandon abandon abandon abandon about",
         12, 12},
        // Two in a row break the run: the longer half remains.
        {u"abandon abandon abandon abandon abandon abandon xyzzy qwrt abandon abandon abandon abandon abandon about",
         12, 6},
        // Digits and punctuation are no words; letters are words of their own around them.
        {u"abandon, abandon! 42 abandon", 3, 3},
        // Upper case counts; a word longer than eight letters never does.
        {u"ABANDON Abandon abandonment", 2, 2},
    };
    for (const Case& c : cases) {
        const TextProfile profile(c.text, true);
        EXPECT_EQ(profile.bipWords, c.words) << toUtf8(c.text);
        EXPECT_EQ(profile.bipRun, c.run) << toUtf8(c.text);
    }
}

}  // namespace
}  // namespace ostrel
