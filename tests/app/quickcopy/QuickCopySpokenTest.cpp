/*
 * Checks what a screen reader is told as the result list goes from one state to the next. A new
 * query announces the count and the highlighted row, or the no-match words when there are no rows;
 * an unchanged query says nothing, even if the highlight moved.
 */
#include "app/quickcopy/QuickCopySpoken.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(QuickCopySpoken, ANewSearchSaysTheCountAndTheHighlightedRowAMoveLeavesTheRowToTheFocus)
{
    using List = QuickCopySpoken::List;
    // In order: the query, the number of rows, the highlighted row's words and the words for an
    // empty list.
    const List three{"an", 3, "Ann Lee, 4 messages", "No matches"};
    struct Case {
        const char* what;
        List before;
        List after;
        std::optional<std::string> said;
    } cases[] = {
        {"the first listing", List{}, three, "3 conversations, Ann Lee, 4 messages"},
        {"a search with the same number of rows", three, List{"ann", 3, "Ann Lee, 4 messages", "No matches"},
         "3 conversations, Ann Lee, 4 messages"},
        {"one row", three, List{"ann l", 1, "Ann Lee, 4 messages", "No matches"}, "1 conversation, Ann Lee, 4 messages"},
        {"the highlight moved", three, List{"an", 3, "Dan Park, 9 messages", "No matches"}, std::nullopt},
        {"nothing new", three, three, std::nullopt},
        {"no rows", three, List{"zz", 0, "", "No matches"}, "No matches"},
        {"still no rows", List{"zz", 0, "", "No matches"}, List{"zz", 0, "", "No matches"}, std::nullopt},
        {"rows without a highlight", List{}, List{"an", 2, "", ""}, "2 conversations"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickCopySpoken::change(c.before, c.after), c.said) << c.what;
}
