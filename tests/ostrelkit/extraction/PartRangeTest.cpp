// The cut of a conversation's rows at message row ids: every row in exactly one part, a
// message's rows never split, parts about even, and the ends open.

#include "ostrelkit/extraction/PartRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

// Each id's part, by walking the ranges: the part whose ends hold it.
size_t partOf(const std::vector<PartRange>& ranges, int64_t id)
{
    size_t found = ranges.size();
    for (size_t p = 0; p < ranges.size(); ++p)
        if (ranges[p].first <= id && id <= ranges[p].last) {
            EXPECT_EQ(found, ranges.size()) << "id " << id << " in two parts";
            found = p;
        }
    return found;
}

}  // namespace

TEST(PartRange, EveryRowFallsInOnePartAndAMessageIsNeverSplit)
{
    // Ids as the join gives them: one chat ascending, two chats a run each (most messages
    // in both), one message in many chats around each cut, and a few ids only.
    std::vector<int64_t> twoChats;
    for (int64_t id = 1; id <= 900; ++id)
        twoChats.push_back(id);
    for (int64_t id = 1; id <= 900; id += id % 3 == 0 ? 1 : 2)
        twoChats.push_back(id);
    std::vector<int64_t> repeatsAtCuts;
    for (int64_t id = 0; id < 12; ++id)
        for (int copies = 0; copies < (id == 3 || id == 6 || id == 9 ? 40 : 1); ++copies)
            repeatsAtCuts.push_back(id);
    struct Case {
        const char* what;
        std::vector<int64_t> ids;
    };
    const std::vector<Case> cases = {
        {"one chat", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"two chats sharing messages", twoChats},
        {"a message in many chats at every cut", repeatsAtCuts},
        {"one message only, repeated", std::vector<int64_t>(50, 7)},
        {"negative and huge ids", {std::numeric_limits<int64_t>::min() + 1, -5, -5, 0, 3,
                                   std::numeric_limits<int64_t>::max() - 1, std::numeric_limits<int64_t>::max()}},
        {"fewer ids than parts", {4, 2}},
        {"no ids", {}},
    };
    for (const Case& c : cases)
        for (const size_t parts : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{8}, size_t{64}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(parts) + " parts");
            const std::vector<PartRange> ranges = PartRange::cut(c.ids, parts);
            ASSERT_FALSE(ranges.empty());
            EXPECT_LE(ranges.size(), std::max<size_t>(parts, 1));
            EXPECT_EQ(ranges.front().first, std::numeric_limits<int64_t>::min());
            EXPECT_EQ(ranges.back().last, std::numeric_limits<int64_t>::max());
            std::vector<size_t> rows(ranges.size(), 0);
            for (size_t p = 0; p < ranges.size(); ++p) {
                EXPECT_LE(ranges[p].first, ranges[p].last);
                if (p > 0) {
                    EXPECT_EQ(ranges[p].first, ranges[p - 1].last + 1) << "no gap between parts";
                }
            }
            for (const int64_t id : c.ids) {
                const size_t p = partOf(ranges, id);
                ASSERT_LT(p, ranges.size()) << "id " << id << " in no part";
                ++rows[p];
            }
            for (size_t p = 0; p < ranges.size(); ++p) {
                EXPECT_EQ(ranges[p].rows, rows[p]) << "part " << p;
                if (ranges.size() > 1) {
                    EXPECT_GT(rows[p], 0u) << "an empty part " << p;
                }
            }
        }
}

TEST(PartRange, PartsAreAboutEven)
{
    std::vector<int64_t> ids;
    for (int64_t id = 1000; id > 0; --id)  // in no order
        ids.push_back(id * 7);
    const std::vector<PartRange> ranges = PartRange::cut(ids, 4);
    ASSERT_EQ(ranges.size(), 4u);
    for (const PartRange& range : ranges)
        EXPECT_EQ(range.rows, 250u);
    EXPECT_EQ(ranges[1].first, 251 * 7);
    EXPECT_EQ(ranges[0].last, 251 * 7 - 1);
}
