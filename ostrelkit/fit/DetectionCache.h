#pragma once

// The flagged items of every message of one fixed record list, detected once for each set
// of flag categories asked (in parallel chunks, each chunk reading a few messages on
// either side as context) and kept for the life of the cache. A scope of the list takes
// the kept items of its messages and detects again only the messages near its edges, with
// the scope's own messages as their only context.
//
// The owner raises `stop()` when the cache is no longer wanted: a computation running then
// stores nothing, and every later one that is not already kept yields nothing. Safe to
// use from several threads at once.

#include "ostrelkit/base/StopFlag.h"
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SharedRecords.h"
#include "ostrelkit/detection/SecretCategorySet.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ostrel {

class DetectionCache {
public:
    // The items of each record of the list, in record order.
    using PerRecord = std::vector<std::vector<DetectedSecret>>;
    // The detector's pass over a record list; SecretDetector::detect unless a test counts it.
    using Detector = std::function<std::vector<DetectedSecret>(std::span<const MessageRecord>, SecretCategorySet)>;

    static constexpr size_t chunkSize = 512;
    static constexpr size_t contextBefore = 20;
    static constexpr size_t contextAfter = 3;

    // `threads` 0: one per processor.
    explicit DetectionCache(std::vector<MessageRecord> records, Detector detector = {}, unsigned threads = 0);
    // Over a shared list, without a copy of it.
    explicit DetectionCache(SharedRecords records, Detector detector = {}, unsigned threads = 0);
    DetectionCache(const DetectionCache&) = delete;
    DetectionCache& operator=(const DetectionCache&) = delete;

    const std::vector<MessageRecord>& records() const { return *records_; }
    const SharedRecords& sharedRecords() const { return records_; }

    // The items of every record for the categories; none when the cache was stopped before
    // they were kept.
    std::shared_ptr<const PerRecord> all(SecretCategorySet enabled);
    // The items of the scope's records for its flag categories, grouped by record in record
    // order; none only when the cache was stopped.
    std::optional<std::vector<DetectedSecret>> detected(const Export::Scope& scope);

    void stop();
    bool isStopped() const;

private:
    // The items of records[lo, hi) with up to `contextBefore` records before and
    // `contextAfter` after as context, one list per record of the range.
    PerRecord detect(std::span<const MessageRecord> records, size_t lo, size_t hi, SecretCategorySet enabled) const;

    const SharedRecords records_;
    const Detector detector_;
    const unsigned threads_;
    std::mutex mutex_;  // held for the whole of all()
    std::vector<std::pair<SecretCategorySet, std::shared_ptr<const PerRecord>>> perRecord_;
    StopFlag stopped_;
};

}  // namespace ostrel
