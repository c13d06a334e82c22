#pragma once

// What successive renders of one conversation share, so that a redaction click re-renders
// without scanning every body again: the removal ranges of each message for each removal
// category set (kept while the message's text stays the same), and the flagged items of
// the last record list detected. Safe to use from several renders at once.

#include "ostrelkit/DetectedSecret.h"
#include "ostrelkit/IntRange.h"
#include "ostrelkit/MessageRecord.h"
#include "ostrelkit/RedactionSet.h"
#include "ostrelkit/ScrubberCategorySet.h"
#include "ostrelkit/SecretCategorySet.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class ExportCache {
public:
    using RangesOf = std::function<std::vector<IntRange>(const MessageRecord&)>;

    // The removal ranges of each record, from the cache where the record's guid, text and
    // category set were seen before, else from `compute`, which may run on many threads.
    // One entry per record; records without a guid get none.
    std::vector<std::vector<IntRange>> removalRanges(std::span<const MessageRecord> records,
                                                     ScrubberCategorySet categories, unsigned threads,
                                                     const RangesOf& compute);

    // The flagged items of the records when the same list (guids and texts) was detected
    // last time with the same categories; else nothing.
    std::optional<std::vector<DetectedSecret>> detected(std::span<const MessageRecord> records,
                                                        SecretCategorySet categories) const;
    void storeDetected(std::span<const MessageRecord> records, SecretCategorySet categories,
                       std::vector<DetectedSecret> detected);

    void clear();
    size_t cachedRemovals() const;

    // A fingerprint of a record list: its guids and texts in order.
    static uint64_t fingerprint(std::span<const MessageRecord> records);

private:
    struct Removals {
        uint64_t textHash = 0;
        std::unordered_map<uint32_t, std::vector<IntRange>> byCategories;
    };
    struct Detection {
        uint64_t fingerprint = 0;
        size_t count = 0;
        SecretCategorySet categories;
        std::vector<DetectedSecret> detected;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Removals> removals_;
    std::optional<Detection> detection_;
};

}  // namespace ostrel
