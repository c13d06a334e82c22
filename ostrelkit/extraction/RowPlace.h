#pragma once

// Where a row of a conversation's read falls in its reading order, and the places put in
// that order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// Where a row falls in the reading order, and what became of it. Rows go by sortable date,
// undated ones (a NULL date) first, then by row id. A message's repeats are dropped before
// a row gets its place, so row ids are distinct and no two places tie.
struct RowPlace {
    enum class Kind : uint8_t { record, skip, reaction, dropped };

    int64_t date = 0;     // the sortable date, when `dated`
    int64_t rowid = 0;
    size_t slot = 0;      // a record's or skip's index among the read's built records, a reaction's among its reaction rows
    Kind kind = Kind::dropped;
    bool dated = false;
    bool incoming = false;  // a record's: not from the owner
    bool poll = false;      // a record's: a poll, its options kept by the read
    uint16_t part = 0;      // the part of a read in parts that holds the row

    bool operator<(const RowPlace& other) const
    {
        if (dated != other.dated)
            return other.dated;
        if (date != other.date)
            return date < other.date;
        return rowid < other.rowid;
    }
};

// Puts the places in reading order. Rows come as SQLite finds them: chat by chat, each
// chat's rows nearly in date order, with here and there a single row out of its place.
// Those rows are taken aside (a row above its neighbours, or one below them), the rest
// falls into a few ascending runs, and the runs and the sorted rows taken aside are merged
// two by two. Rows far from any order make many short runs, which take a sort instead.
void orderPlaces(std::vector<RowPlace>& places);

// The places of the parts of a read in parts in one order; each part's are in order
// already. The parts' lists are emptied.
std::vector<RowPlace> mergedPlaces(std::vector<std::vector<RowPlace>>& parts);

}  // namespace ostrel
