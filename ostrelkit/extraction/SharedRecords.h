#pragma once

// One immutable record list, shared by every reader of an opened conversation (the page,
// the detection cache, the redaction index and the renderers) instead of a copy for each.

#include "ostrelkit/extraction/MessageRecord.h"

#include <memory>
#include <vector>

namespace ostrel {

using SharedRecords = std::shared_ptr<const std::vector<MessageRecord>>;

}  // namespace ostrel
