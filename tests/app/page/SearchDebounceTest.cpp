/*
 * Checks on a fake clock that a typed query is passed on only after a pause of 180 ms, and an
 * emptied field at once.
 */
#include "app/page/SearchDebounce.h"

#include "app/support/FakeScheduler.h"

#include <gtest/gtest.h>

using namespace ostrel;
using std::chrono::milliseconds;

TEST(SearchDebounce, QueryFollowsAPauseAndAnEmptyFieldAtOnce)
{
    test::FakeScheduler scheduler;
    std::vector<std::string> queries;
    SearchDebounce debounce(scheduler, [&](const std::string& query) { queries.push_back(query); });

    debounce.setSearch("a");
    scheduler.advance(milliseconds(100));
    // The second key starts the wait again: 179 ms later, 279 ms after the first key, nothing has
    // been sent, and one more millisecond sends "an" alone.
    debounce.setSearch("an");
    scheduler.advance(milliseconds(179));
    EXPECT_TRUE(queries.empty()) << "a pause under 0.18 s changes nothing";
    scheduler.advance(milliseconds(1));
    ASSERT_EQ(queries, std::vector<std::string>{"an"}) << "once, 0.18 s after the last key";

    debounce.setSearch("ann");
    debounce.setSearch("");
    EXPECT_EQ(queries.back(), "") << "clearing the field restores the list at once";
    scheduler.advance(milliseconds(500));
    EXPECT_EQ(queries.size(), 2U) << "the pending query was dropped";

    // Spaces are kept: the search trims them.
    debounce.setSearch("  ");
    scheduler.advance(milliseconds(180));
    EXPECT_EQ(debounce.query(), "  ");
}
