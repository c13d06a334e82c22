/*
 * Checks how transcript text is split into tagged runs, and how those tags, redaction marks and
 * flagged spans become the roles, highlights, strikes and links of a styled text. The syntax cases
 * go through tagged(), which turns each run back into readable text; the colorizer cases probe the
 * result at chosen offsets. Ranges count UTF-16 units throughout, and the last test places them at
 * and past the end of the text.
 */
#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/TranscriptLinks.h"
#include "app/readingcore/TranscriptSyntax.h"

#include "app/readingcore/ReadingCoreTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::offsetOf;
using Tag = TranscriptSyntax::Tag;

// The tag of each run with the text it covers.
std::vector<std::pair<std::string, Tag>> tagged(const std::string& text)
{
    // Runs are located in UTF-16 units, so the text is cut in that form and only the pieces go
    // back to UTF-8; cutting the UTF-8 string would go wrong after the first dash.
    const U16String u = toUtf16(text);
    std::vector<std::pair<std::string, Tag>> found;
    for (const TranscriptSyntax::Run& run : TranscriptSyntax::runs(u))
        found.push_back({toUtf8(U16View(u).substr(run.range.location, run.range.length)), run.tag});
    return found;
}

TEST(TranscriptSyntax, TagsLinesByKind)
{
    using Found = std::vector<std::pair<std::string, Tag>>;
    struct Case {
        std::string text;
        Found expected;
    };
    // A message line is tagged only when a colon follows the name: "Ann left" gets not even its
    // time. The space before a colon stays in the run, yet "Me " still counts as the user's own
    // name. U+2028 ends a line just as \r\n does.
    const Case cases[] = {
        {"## 2024-01-02", {{"## 2024-01-02", Tag::dayHeader()}}},
        {"# Conversation", {{"# Conversation", Tag::comment()}}},
        {"#Tag: x", {}},
        {"### 9:41 Ann: hi", {}},
        {"9:41 Me: hi", {{"9:41", Tag::time()}, {"Me", Tag::speaker(true)}}},
        {"9:41  Me : hi", {{"9:41", Tag::time()}, {"Me ", Tag::speaker(true)}}},
        {"9:41\tAnn: hi", {{"9:41", Tag::time()}, {"Ann", Tag::speaker(false)}}},
        {"9:41 \u2014 Ann left", {}},
        {"9:41 \u2014 Ann named it: Trip", {{"9:41", Tag::time()}, {"\u2014 Ann named it", Tag::speaker(false)}}},
        {"hello\r\n\r\n9:41 Me: a\u20289:42 Ann: b",
         {{"9:41", Tag::time()}, {"Me", Tag::speaker(true)}, {"9:42", Tag::time()}, {"Ann", Tag::speaker(false)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tagged(c.text), c.expected) << c.text;
}

TEST(TranscriptColorizer, RedactionInsideAFlaggedSpanKeepsTheHighlightAndTakesTheLink)
{
    const std::string text = "## 2024-01-02\n9:41 Me: my pin 1234 and [redacted]\n";
    const int64_t flagged = offsetOf(text, "pin 1234");
    const int64_t redacted = offsetOf(text, "[redacted]");
    const Transcript::RedactedMark mark{{redacted, 10}, Redaction{"G1", IntRange{20, 24}}};
    // The flagged span runs from offset 26 for 23 units, to the end of the redaction at 39 to 48.
    // The second span starts at 999, beyond the 50 units of text, so one highlight remains.
    const StyledText styled = TranscriptColorizer::colorize(
        toUtf16(text), {mark},
        {{{flagged, redacted + 10 - flagged}, SecretCategory::password}, {{999, 4}, SecretCategory::ssn}});
    EXPECT_EQ(styled.roles.at(0)->value, TextRole::syntaxDayHeader);
    EXPECT_EQ(styled.roles.at(offsetOf(text, "9:41"))->value, TextRole::syntaxTime);
    EXPECT_EQ(styled.roles.at(offsetOf(text, "Me"))->value, TextRole::syntaxMe);
    EXPECT_EQ(styled.roles.at(flagged)->value, TextRole::syntaxBody);
    ASSERT_EQ(styled.highlights.size(), 1U);
    EXPECT_EQ(styled.highlights.all()[0].range(), (UnitRange{flagged, redacted + 10 - flagged}));
    ASSERT_NE(styled.struck.at(redacted), nullptr);
    EXPECT_EQ(styled.struck.at(redacted - 1), nullptr);
    ASSERT_NE(styled.links.at(redacted), nullptr);
    EXPECT_EQ(RedactionLink::redaction(styled.links.at(redacted)->value), mark.redaction);
}

// The text is 12 units long. A span of 10 from offset 10 is cut to 2, while a mark or span that
// starts at 12 has nothing left and leaves no trace.
TEST(TranscriptColorizer, ClampsMarksToThePayload)
{
    const U16String text = u"9:41 Me: abc";
    const auto length = static_cast<int64_t>(text.size());
    const StyledText styled = TranscriptColorizer::colorize(
        text, {{{length, 3}, Redaction{"G", std::nullopt}}},
        {{{length - 2, 10}, SecretCategory::apiKey}, {{length, 1}, SecretCategory::ssn}});
    ASSERT_EQ(styled.highlights.size(), 1U);
    EXPECT_EQ(styled.highlights.all()[0].range(), (UnitRange{length - 2, 2}));
    EXPECT_TRUE(styled.struck.empty());
    EXPECT_TRUE(styled.links.empty());
    EXPECT_TRUE(TranscriptColorizer::colorize(u"", {}, {}).roles.empty());
}

}  // namespace
}  // namespace ostrel
