#include "app/readingcore/LineHeads.h"

#include "ostrelkit/detection/DetectorRegex.h"

#include <gtest/gtest.h>

#include <unicode/utf16.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// The expressions the scan stands for, run by ICU.
const DetectorRegex messagePattern(u"^(\\d{1,2}:\\d{2}) ([^:]+): ");
const DetectorRegex loosePattern(u"^(\\d{1,2}:\\d{2})\\s+([^:]+):");
const DetectorRegex eventPattern(u"^(\\d{1,2}:\\d{2}) \u2014 ");

using Scan = std::optional<LineHeads::Head> (*)(U16View, int64_t, int64_t);

struct Form {
    const char* name;
    const DetectorRegex& pattern;
    Scan scan;
    bool hasSpeaker;
};

const std::vector<Form>& forms()
{
    static const std::vector<Form> all{
        {"message", messagePattern, &LineHeads::message, true},
        {"loose", loosePattern, &LineHeads::looseMessage, true},
        {"event", eventPattern, &LineHeads::event, false},
    };
    return all;
}

// The line [from, to) of `text` checked against ICU's answer for every form.
void expectSameAsPattern(const U16String& text, int64_t from, int64_t to)
{
    for (const Form& form : forms()) {
        const std::optional<RegexMatch> match = form.pattern.firstMatch(text, from, to);
        const std::optional<LineHeads::Head> head = form.scan(text, from, to);
        SCOPED_TRACE(std::string(form.name) + " on \"" + toUtf8(text) + "\" [" + std::to_string(from) + ", " +
                     std::to_string(to) + ")");
        ASSERT_EQ(head.has_value(), match.has_value());
        if (!match)
            continue;
        EXPECT_EQ(head->time, *match->group(1));
        EXPECT_EQ(head->end, match->range().upper);
        if (form.hasSpeaker) {
            EXPECT_EQ(head->speaker, *match->group(2));
        }
    }
}

void expectSameAsPattern(const U16String& text)
{
    expectSameAsPattern(text, 0, static_cast<int64_t>(text.size()));
}

U16String withCodePoint(std::u16string_view before, UChar32 c, std::u16string_view after)
{
    U16String text(before);
    if (U_IS_BMP(c))
        text += static_cast<char16_t>(c);
    else {
        text += U16_LEAD(c);
        text += U16_TRAIL(c);
    }
    text += after;
    return text;
}

TEST(LineHeadsTest, LinesOfATranscriptAnswerAsTheirPatterns)
{
    const std::vector<std::u16string_view> lines{
        u"09:41 Me: hello",
        u"9:41 Anna Berg: hi there",
        u"23:59 Them: a: b: c",
        u"09:41 Me:hello",           // no space after the colon
        u"09:41 Me:",                // the colon ends the line
        u"09:41 : empty speaker",
        u"09:41  Me: two spaces",
        u"09:41\tMe: a tab",
        u"09:41  : a space for a speaker",
        u"09:41 \t : spaces around",
        u"09:41 :",
        u"09:41 ",
        u"09:41",
        u"09:4 Me: short minutes",
        u"123:45 Me: three hours digits",
        u"1:234 Me: three minute digits",
        u":41 Me: no hour",
        u"9:41 \u2014 Anna Berg named the conversation",
        u"9:41 \u2014 ",
        u"9:41 \u2014",
        u"9:41 - not a dash",
        u"09:41 No colon at all",
        u"## Monday, 3 March 2025",
        u"# a comment: with a colon",
        u"        continued: body",
        u"\u0669\u0661:\u0664\u0661 \u0623\u0646\u0627: Arabic-Indic digits",
        u"\uFF10\uFF19:\uFF14\uFF11 Me: full-width digits",
        u"\U0001D7CE\U0001D7CF:\U0001D7D0\U0001D7D1 Me: mathematical digits",
        u"09:41 \U0001F600 Emoji: a supplementary speaker",
        u"09:41\u00A0Me: a no-break space",
        u"09:41\u3000Me: an ideographic space",
        u"",
    };
    for (const std::u16string_view line : lines)
        expectSameAsPattern(U16String(line));
}

TEST(LineHeadsTest, AHeadIsReadOnlyInsideItsLine)
{
    // A line cut out of a longer text: the scan neither looks before its start nor past its
    // end, as the patterns' anchors and region do.
    const U16String text(u"x\n09:41 Me: hi\n10:00 Them: yo");
    for (const auto& [from, to] : std::vector<std::pair<int64_t, int64_t>>{
             {2, 14}, {2, 11}, {2, 10}, {2, 9}, {3, 14}, {1, 14}, {15, 29}, {15, 26}, {0, 29}, {2, 2}})
        expectSameAsPattern(text, from, to);
}

TEST(LineHeadsTest, EveryCodePointAsADigitOrASpaceAnswersAsThePatterns)
{
    // \d is any decimal digit and \s any white space, of every script: each code point is
    // put where a digit or the space after the time stands.
    for (UChar32 c = 0; c <= 0x1FFFF; ++c) {
        if (U_IS_SURROGATE(c) || c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
            continue;
        expectSameAsPattern(withCodePoint(u"", c, u"9:41 Me: hi"));
        expectSameAsPattern(withCodePoint(u"9:4", c, u" Me: hi"));
        expectSameAsPattern(withCodePoint(u"09:41", c, u"Me: hi"));
        expectSameAsPattern(withCodePoint(u"09:41", c, u": hi"));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace ostrel
