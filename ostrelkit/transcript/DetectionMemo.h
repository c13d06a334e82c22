#pragma once

// The detector's results for every record of a list, each pass computed over the whole
// list, so that the items of any range of it can be put together again without running
// the passes except at the range's edges. A fixed value once built.

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/detection/DetectorInput.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/base/StopFlag.h"

#include <optional>
#include <vector>

namespace ostrel {

struct DetectionMemo {
    // One entry per record, or empty when the pass that fills it is not enabled.
    std::vector<std::vector<DetectedSecret>> single;  // the record alone, the one before as context
    std::vector<size_t> joinedEnd;                    // one past the last record of the joined window
    std::vector<std::vector<DetectedSecret>> joined;
    std::vector<std::optional<DetectedSecret>> answers;  // a reply to a question in the record
    std::vector<size_t> keyLast;                         // the last record a key block read
    std::vector<std::vector<DetectedSecret>> keyBlocks;

    // Throws RenderCancelled when the flag is raised while it is built.
    static DetectionMemo build(const DetectorInput& input, SecretCategorySet enabled, const StopFlag& stop,
                               unsigned threads);

    // The items of records [lo, hi) as the detector finds them over those records alone.
    std::vector<DetectedSecret> detected(size_t lo, size_t hi, const DetectorInput& input,
                                         SecretCategorySet enabled) const;
};

}  // namespace ostrel
