// Places put in reading order: by date, undated first, then row id, whatever the shape of
// the read (runs, rows out of place, no order); parts of a read merged into one order.

#include "ostrelkit/extraction/RowPlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

RowPlace placeAt(std::optional<int64_t> date, int64_t rowid, uint16_t part = 0)
{
    return {.date = date.value_or(0), .rowid = rowid, .slot = static_cast<size_t>(rowid), .dated = date.has_value(),
            .part = part};
}

// A read's places as SQLite may give them: `chats` runs each rising by date, with every
// `stray`-th row moved far from its place (0: none), and every `undated`-th row undated.
std::vector<RowPlace> readShape(size_t rows, size_t chats, size_t stray, size_t undated, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<RowPlace> places;
    int64_t rowid = 1;
    for (size_t chat = 0; chat < chats; ++chat)
        for (size_t i = 0; i < rows / chats; ++i, ++rowid) {
            std::optional<int64_t> date = static_cast<int64_t>(i) * 10 + static_cast<int64_t>(chat);
            if (stray != 0 && i % stray == stray / 2)
                date = static_cast<int64_t>(random() % (rows * 10));
            if (undated != 0 && i % undated == 1)
                date.reset();
            places.push_back(placeAt(date, rowid));
        }
    return places;
}

std::vector<int64_t> rowids(const std::vector<RowPlace>& places)
{
    std::vector<int64_t> ids;
    for (const RowPlace& place : places)
        ids.push_back(place.rowid);
    return ids;
}

}  // namespace

TEST(RowPlace, OrderPlacesGivesTheSortedOrderWhateverTheShape)
{
    struct Case {
        const char* what;
        std::vector<RowPlace> places;
    };
    std::vector<RowPlace> descending;
    for (int64_t i = 0; i < 500; ++i)
        descending.push_back(placeAt(500 - i, i + 1));
    std::vector<RowPlace> shuffled = readShape(3000, 1, 0, 0, 1);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"one row", {placeAt(5, 1)}},
        {"in order", readShape(1000, 1, 0, 0, 1)},
        {"two chats, a run each", readShape(2000, 2, 0, 0, 2)},
        {"two chats with strays", readShape(4000, 2, 97, 0, 3)},
        {"strays at the first and last rows", {placeAt(90, 1), placeAt(2, 2), placeAt(3, 3), placeAt(4, 4), placeAt(1, 5)}},
        {"undated rows throughout", readShape(3000, 3, 0, 7, 4)},
        {"two strays in a row", {placeAt(1, 1), placeAt(2, 2), placeAt(50, 3), placeAt(40, 4), placeAt(3, 5),
                                 placeAt(4, 6), placeAt(5, 7)}},
        {"one date, row ids falling", {placeAt(7, 9), placeAt(7, 8), placeAt(7, 3), placeAt(7, 5)}},
        {"falling dates", descending},
        {"no order", shuffled},
        {"many short runs", readShape(3000, 300, 0, 0, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RowPlace> ordered = c.places;
        orderPlaces(ordered);
        std::vector<RowPlace> sorted = c.places;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(rowids(ordered), rowids(sorted));
    }
}

TEST(RowPlace, PartsMergedGiveTheOneOrder)
{
    // A read cut into parts by row id, each part ordered on its own, then merged.
    const std::vector<RowPlace> whole = readShape(3000, 2, 31, 11, 7);
    std::vector<RowPlace> sorted = whole;
    std::sort(sorted.begin(), sorted.end());
    for (const size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
        SCOPED_TRACE(std::to_string(count) + " parts");
        std::vector<std::vector<RowPlace>> parts(count);
        for (const RowPlace& place : whole) {
            const auto part = static_cast<uint16_t>(static_cast<size_t>(place.rowid - 1) * count / whole.size());
            RowPlace inPart = place;
            inPart.part = part;
            parts[part].push_back(inPart);
        }
        parts.push_back({});  // a part with no rows
        for (std::vector<RowPlace>& part : parts)
            orderPlaces(part);
        const std::vector<RowPlace> merged = mergedPlaces(parts);
        EXPECT_EQ(rowids(merged), rowids(sorted));
        for (const RowPlace& place : merged)
            EXPECT_EQ(place.part, static_cast<size_t>(place.rowid - 1) * count / whole.size()) << "the part kept";
        for (const std::vector<RowPlace>& part : parts)
            EXPECT_TRUE(part.empty());
    }
}
