#pragma once

// How a large conversation's rows are cut into parts read side by side.

#include <cstddef>

namespace ostrel {

// How a large conversation's rows are read: in parts split at message row ids, each part
// on a connection of its own, the parts taken in turn by the reading thread and the helpers
// the shared budget gives (a few parts each, as rows differ in cost). There are at most
// `mostParts` parts (0: no bound of its own) and none with fewer than `rowsPerPart` rows of
// the chats; a conversation too small for two parts, or read with no helper free, is read
// in one part on the reading connection.
struct ReadSplit {
    size_t rowsPerPart = 16384;
    unsigned mostParts = 0;
};

}  // namespace ostrel
