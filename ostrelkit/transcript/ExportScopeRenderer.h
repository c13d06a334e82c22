#pragma once

// Renders any number of scopes of one fixed record list, each exactly as the Export record
// render would, while the work that does not depend on the date range is done once and
// kept: the detector input of every record, the detector's per-record results for each set
// of flag categories (the four most recently used), and the removal ranges of every record
// for each set of removal categories (likewise). A date range of a list in date order is
// found by binary search.
//
// `render` may run on several threads at once; `cancel()` ends every render of the
// renderer, running or later, with RenderCancelled, and so does the cancellation of the
// task that runs a render. A cancelled computation keeps nothing.

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/transcript/DetectionMemo.h"
#include "ostrelkit/detection/DetectorInput.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/RecentCache.h"
#include "ostrelkit/base/StopFlag.h"
#include "ostrelkit/base/TaskProbe.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

class Export::ScopeRenderer {
public:
    using RemovalRanges = std::vector<std::vector<IntRange>>;
    static constexpr size_t cacheLimit = 4;

    ScopeRenderer(std::vector<MessageRecord> records, std::string number,
                  std::optional<Transcript::GroupRenderInfo> group, std::vector<Transcript::SystemEvent> systemEvents,
                  std::vector<SkippedMessage> skipped, bool noteToSelf, unsigned threads = 0);
    // Events are kept only for a group; the conversation's known names join every scope's.
    ScopeRenderer(std::vector<MessageRecord> records, const Conversation& conversation,
                  std::map<int64_t, std::string> labels, std::vector<Transcript::SystemEvent> systemEvents,
                  std::vector<SkippedMessage> skipped, unsigned threads = 0);
    ScopeRenderer(const ScopeRenderer&) = delete;
    ScopeRenderer& operator=(const ScopeRenderer&) = delete;

    // Throws RenderCancelled only.
    Rendered render(const Formats& formats, const Scope& scope, const RedactionSet& redactions, bool detect,
                    std::optional<TaskProbe> task = std::nullopt);
    void cancel();

    const std::vector<MessageRecord>& records() const { return records_; }
    bool isSorted() const { return isSorted_; }

private:
    std::pair<size_t, size_t> indices(const std::optional<DateRange>& range) const;
    std::vector<DetectedSecret> detected(size_t lo, size_t hi, SecretCategorySet enabled, const StopFlag& stop);
    RedactionSet scrubbed(size_t lo, size_t hi, ScrubberCategorySet categories, const StopFlag& stop);
    const DetectorInput& builtInput(const StopFlag& stop);  // under mutex_

    const std::vector<MessageRecord> records_;
    const std::string number_;
    const std::optional<Transcript::GroupRenderInfo> group_;
    const std::vector<Transcript::SystemEvent> systemEvents_;
    const std::vector<SkippedMessage> skipped_;
    const bool noteToSelf_ = false;
    const std::optional<std::pair<Conversation, std::map<int64_t, std::string>>> named_;
    const bool isSorted_ = true;
    const unsigned threads_ = 0;

    std::mutex mutex_;  // guards the three below, held while a missing one is computed
    std::unique_ptr<DetectorInput> input_;
    RecentCache<SecretCategorySet, std::shared_ptr<const DetectionMemo>> detections_{cacheLimit};
    RecentCache<ScrubberCategorySet, std::shared_ptr<const RemovalRanges>> scrubs_{cacheLimit};

    const std::shared_ptr<StopFlag> stop_ = std::make_shared<StopFlag>();
};

}  // namespace ostrel
