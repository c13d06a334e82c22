#pragma once

// A record list prepared once for detection: every body with a guid normalized and
// profiled. Four passes run over it: one message alone, a short window of consecutive
// messages joined (a card number typed in two halves), a question followed by its answer,
// and a private-key block continued over the following messages. Every finding's range is
// in UTF-16 units of the text as written of the message it belongs to.
//
// The input borrows the records: they must outlive it. It is not changed after it is
// built, and the passes may run for different indices on many threads at once.

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/detection/NormalizedText.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/detection/TextProfile.h"

#include <optional>
#include <span>
#include <vector>

namespace ostrel {

class DetectorInput {
public:
    struct Joined {
        size_t end = 0;  // one past the last message of the window
        std::vector<DetectedSecret> hits;
    };
    struct KeyBlock {
        size_t last = 0;  // the last message examined
        std::vector<DetectedSecret> hits;
    };

    // Every caller builds it gated; ungated, every enabled rule runs on every message.
    // Without prechecks the rules skip their quick tests (see TextProfile::prechecks).
    DetectorInput(std::span<const MessageRecord> records, bool gated, bool prechecks = true);
    // From bodies and profiles made elsewhere (in parallel), one entry per record, as the
    // constructor above would make them.
    DetectorInput(std::span<const MessageRecord> records, std::vector<std::optional<NormalizedText>> bodies,
                  std::vector<std::optional<TextProfile>> profiles, bool gated)
        : records_(records), bodies_(std::move(bodies)), profiles_(std::move(profiles)), gated_(gated)
    {
    }

    std::span<const MessageRecord> records() const { return records_; }
    const std::vector<std::optional<NormalizedText>>& bodies() const { return bodies_; }
    const std::vector<std::optional<TextProfile>>& profiles() const { return profiles_; }
    bool gated() const { return gated_; }
    bool prechecks() const { return prechecks_; }

    // The findings of message `index` alone; the message before it serves as context when
    // it is at or after `first` and at most 15 minutes older.
    std::vector<DetectedSecret> single(size_t index, size_t first, SecretCategorySet enabled) const;
    // The findings that span two or more messages of the window that starts at `start`
    // (at most 4 messages of one sender, each at most 5 minutes after the one before).
    Joined joined(size_t start, size_t windowLower, size_t windowUpper, SecretCategorySet enabled) const;
    // A password or code given in message `index + 1` in reply to a question in `index`.
    std::optional<DetectedSecret> answer(size_t index, SecretCategorySet enabled) const;
    // The continuation of a private-key block left open in message `index`.
    KeyBlock keyBlock(size_t index, size_t limit) const;

private:
    bool contextQualifies(size_t index, size_t lowest) const;

    std::span<const MessageRecord> records_;
    std::vector<std::optional<NormalizedText>> bodies_;
    std::vector<std::optional<TextProfile>> profiles_;
    bool gated_ = true;
    bool prechecks_ = true;
};

}  // namespace ostrel
