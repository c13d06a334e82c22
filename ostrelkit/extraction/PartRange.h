#pragma once

// The message row ids one part of a conversation read in parts holds.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace ostrel {

// The message row ids of one part of a read in parts, both ends included, and how many
// rows of the chats the part holds.
struct PartRange {
    int64_t first = std::numeric_limits<int64_t>::min();
    int64_t last = std::numeric_limits<int64_t>::max();
    size_t rows = 0;

    // The chats' rows, by the message row id of each, cut into at most `parts` parts of
    // about as many rows each. All rows of one message id fall in one part (a message in
    // several chats has a row in each), so a part may take more than its share and there
    // may be fewer parts. The first part has no lower end and the last no upper end, so
    // together they hold every id.
    static std::vector<PartRange> cut(std::vector<int64_t> messageIDs, size_t parts);

    bool operator==(const PartRange&) const = default;
};

}  // namespace ostrel
