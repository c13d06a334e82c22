#pragma once

// What successive renders of one conversation share, so that a redaction click re-renders
// without scanning every body again: the removal ranges of each message for each removal
// category set (kept while the message's text stays the same), and the flagged items of
// the last record list detected, and what the quoted-reaction carry reads of the last record
// list folded. Safe to use from several renders at once.

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/QuoteReactions.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/detection/SecretCategorySet.h"

#include <cstdint>
#include <functional>
#include <memory>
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

    // The same for a caller that made the fingerprint of `records` (fingerprint()): when the
    // list and the categories are those of the last call, its ranges come back whole,
    // without a lookup for each message.
    std::vector<std::vector<IntRange>> removalRanges(std::span<const MessageRecord> records, uint64_t fingerprint,
                                                     ScrubberCategorySet categories, unsigned threads,
                                                     const RangesOf& compute);

    // The flagged items of the records when the same list (guids and texts) was detected
    // last time with the same categories; else nothing.
    std::optional<std::vector<DetectedSecret>> detected(std::span<const MessageRecord> records,
                                                        SecretCategorySet categories) const;
    void storeDetected(std::span<const MessageRecord> records, SecretCategorySet categories,
                       std::vector<DetectedSecret> detected);
    // The same two with the fingerprint of `records` made by the caller.
    std::optional<std::vector<DetectedSecret>> detected(std::span<const MessageRecord> records, uint64_t fingerprint,
                                                        SecretCategorySet categories) const;
    void storeDetected(std::span<const MessageRecord> records, uint64_t fingerprint, SecretCategorySet categories,
                       std::vector<DetectedSecret> detected);

    // The quote links of the records (QuoteReactions::links), made again only when the list
    // (by its fingerprint) is not the one of the last call.
    std::shared_ptr<const QuoteReactions::Links> quoteLinks(std::span<const MessageRecord> records,
                                                            uint64_t fingerprint);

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

    struct ListRanges {
        uint64_t fingerprint = 0;
        size_t count = 0;
        uint32_t categories = 0;
        std::vector<std::vector<IntRange>> ranges;
    };
    struct ListLinks {
        uint64_t fingerprint = 0;
        size_t count = 0;
        std::shared_ptr<const QuoteReactions::Links> links;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Removals> removals_;
    std::optional<Detection> detection_;
    std::optional<ListRanges> lastRanges_;
    std::optional<ListLinks> lastLinks_;
};

}  // namespace ostrel
