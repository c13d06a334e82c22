/*
 * Checks the search function on its own, with no model, session or scheduler: which ranges a query
 * matches in a text, that a stop request cuts a search short, and how a match's position is
 * worded. Ranges are a start and a length in UTF-16 units, listed in the order they occur.
 */
#include "app/page/FindScan.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ostrel;

namespace {

// Writes ranges as text so that a failed comparison prints them readably: {{0, 6}, {8, 6}} becomes
// "[0,6][8,6]", and no ranges become an empty string.
std::string shown(const std::vector<TextRange>& ranges)
{
    std::ostringstream out;
    for (const TextRange& range : ranges)
        out << '[' << range.location << ',' << range.length << ']';
    return out.str();
}

}  // namespace

TEST(FindRanges, MatchRuleTable)
{
    struct Case {
        const char* what;
        std::u16string query;
        std::u16string text;
        std::vector<TextRange> expected;
    };
    // Two rows worth tracing: "aab" in "aaab" fails at its third letter when begun at 0, yet must
    // still be found at 1, inside the text already read. In the emoji row each emoji takes two
    // units, so the first b is at 2 and the second at 2 + 1 + 2 = 5.
    const Case cases[] = {
        {"lower case finds capitals", u"dinner", u"Dinner? DINNER!", {{0, 6}, {8, 6}}},
        {"capitals find lower case", u"DINNER", u"dinner at six", {{0, 6}}},
        {"a plain e does not find an e with an accent", u"cafe", u"caf\u00E9 cafe", {{5, 4}}},
        {"an accented capital finds its small letter", u"CAF\u00C9", u"caf\u00E9", {{0, 4}}},
        {"a decomposed accent is not the composed one", u"caf\u00E9", u"cafe\u0301", {}},
        {"the Kelvin sign folds to k", u"k", u"\u212A", {{0, 1}}},
        {"simple folding keeps sharp s apart from ss", u"ss", u"Stra\u00DFe", {}},
        {"matches never overlap", u"aa", u"aaaa", {{0, 2}, {2, 2}}},
        {"three a in five", u"aaa", u"aaaaa", {{0, 3}}},
        {"a partial match falls back into the next one", u"aab", u"aaab", {{1, 3}}},
        {"a repeating query", u"abab", u"abababab", {{0, 4}, {4, 4}}},
        {"one space finds every space", u" ", u"a b  c ", {{1, 1}, {3, 1}, {4, 1}, {6, 1}}},
        {"spaces are kept in the query", u" b", u"ab b", {{2, 2}}},
        {"positions count UTF-16 units after an emoji", u"b", u"\U0001F602b\U0001F602b", {{2, 1}, {5, 1}}},
        {"an emoji is one match of two units", u"\U0001F602", u"a\U0001F602\U0001F602", {{1, 2}, {3, 2}}},
        {"supplementary letters fold too", u"\U00010400", u"x\U00010428", {{1, 2}}},
        {"a lone surrogate never matches half a pair", u"\xD83D", u"\U0001F602", {}},
        {"a lone surrogate in the text is its own code point", u"\xD83D", u"a\xD83D" u"b", {{1, 1}}},
        {"an empty query finds nothing", u"", u"anything", {}},
        {"a query longer than the text finds nothing", u"longer", u"long", {}},
        {"an empty text", u"a", u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(FindScan::ranges(c.query, c.text)), shown(c.expected)) << c.what;
}

TEST(FindRanges, AStoppedSearchEndsEarly)
{
    // One match per letter makes the full count equal the text's length, so a shortfall shows that
    // the search ended early.
    const std::u16string text(1'000'000, u'a');
    std::stop_source stop;
    EXPECT_EQ(FindScan::ranges(u"a", text, stop.get_token()).size(), text.size());
    stop.request_stop();
    // The stop was requested before this call. The test asks for fewer matches than the full
    // million, not for an exact number.
    EXPECT_LT(FindScan::ranges(u"a", text, stop.get_token()).size(), text.size());
}

TEST(FindRanges, PositionText)
{
    // The index counts from zero and the wording from one, so index 2 reads as 3.
    EXPECT_EQ(FindScan::positionText(2, 12), "3 of 12");
    EXPECT_EQ(FindScan::positionText(0, 1), "1 of 1");
}
