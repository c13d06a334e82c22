#pragma once

// The full renderer of the open conversation's record list. The records are known before
// the conversation's other facts (its header identifier, group, events and skipped rows),
// so the renderer itself is made by the first render that needs it, off the main thread,
// and made again only when those facts differ. Cancelling the slot ends every render of
// every renderer it made.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/transcript/ExportScopeRenderer.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ScopeRendererSlot {
public:
    // What a renderer is made with beside the records.
    struct Facts {
        std::string number;
        std::optional<Transcript::GroupRenderInfo> group;
        std::vector<Transcript::SystemEvent> events;
        std::vector<SkippedMessage> skipped;
        bool noteToSelf = false;
        bool operator==(const Facts&) const = default;
    };

    // `records` is shared with whoever else holds the list; it is copied only when a
    // renderer is made.
    explicit ScopeRendererSlot(std::shared_ptr<const std::vector<MessageRecord>> records);
    ScopeRendererSlot(const ScopeRendererSlot&) = delete;
    ScopeRendererSlot& operator=(const ScopeRendererSlot&) = delete;

    // The renderer for these facts, made now when there is none for them. Safe from any
    // thread. A renderer asked for after cancel() is made cancelled.
    std::shared_ptr<Export::ScopeRenderer> renderer(const Facts& facts);
    void cancel();

private:
    const std::shared_ptr<const std::vector<MessageRecord>> records_;
    std::mutex mutex_;
    std::optional<Facts> facts_;
    std::shared_ptr<Export::ScopeRenderer> renderer_;
    bool cancelled_ = false;
};

}  // namespace ostrel
