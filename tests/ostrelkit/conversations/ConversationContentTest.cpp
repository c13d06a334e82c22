#include "ostrelkit/conversations/ConversationContent.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(ConversationContent, FoldingCollapsesEveryKindOfWhiteSpace)
{
    const struct {
        std::string text;
        std::string folded;
    } cases[] = {
        {"", ""},
        {" \n\t\r\n ", ""},
        {"  see   you\n\nthere\t", "see you there"},
        {"a\r\nb", "a b"},
        // No-break space, line separator, ideographic space: white space outside ASCII.
        {"caf\u00E9\u00A0au\u2028lait\u3000!", "caf\u00E9 au lait !"},
        // A zero-width space is not white space.
        {"a\u200Bb", "a\u200Bb"},
        // A mark on a space makes one character with it, and the whole character goes.
        {"a \u0301b", "a b"},
        // Case and normalization are kept.
        {"Cafe\u0301  OK", "Cafe\u0301 OK"},
        // Bytes that are not UTF-8 become U+FFFD instead of being lost or crashing.
        {"a\xFF  b", "a\uFFFD b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConversationContent::fold(c.text), c.folded) << c.text;
}

TEST(ConversationContent, HaystackHoldsOneFoldedLowerCaseLinePerMessage)
{
    const std::vector<std::string> messages{"Hello   World", "", "\u00C9COLE\n\nStra\u00DFE", "\u0130stanbul"};
    const ConversationContent content(messages);
    EXPECT_EQ(content.messages, messages);
    // An empty message keeps its line; "İ" lower-cases to "i" and a combining dot above.
    EXPECT_EQ(content.haystack, "hello world\n\n\u00E9cole stra\u00DFe\ni\u0307stanbul");
    EXPECT_EQ(ConversationContent({}).haystack, "");
}
