/*
 * Checks Base64 in both directions: accepted text must decode to the given bytes and encode back
 * to the same text, while missing padding, whitespace, the URL alphabet and misplaced or surplus
 * "=" give no result.
 */
#include "ostrelkit/base/Base64.h"

#include <gtest/gtest.h>

using ostrel::Base64;

TEST(Base64, DecodesPaddedText)
{
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {{"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"+/8=", "\xFB\xFF"}};
    for (const auto& c : cases) {
        const auto decoded = Base64::decode(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes) << c.text;
        EXPECT_EQ(Base64::encode(*decoded), c.text);
    }
}

TEST(Base64, RejectsAnythingButStrictText)
{
    for (const char* text : {"Zg", "Zm8", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Z===", "=Zm9", "Zg==Zg==", "Zm9v===="})
        EXPECT_EQ(Base64::decode(text), std::nullopt) << text;
}
