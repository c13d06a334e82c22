#pragma once

// What one extraction returns: the records and the rows left out.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SkippedMessage.h"

#include <vector>

namespace ostrel {

// What one extraction returns: the records in reading order, and the rows left out.
struct Extraction {
    std::vector<MessageRecord> records;
    std::vector<SkippedMessage> skipped;

    bool operator==(const Extraction&) const = default;
};

}  // namespace ostrel
