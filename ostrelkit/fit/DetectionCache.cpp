/*
 * Runs the detector over windows of a shared record list and answers scoped queries from the
 * results. detected() finds the scope's records, takes the middle from the lists all() keeps and
 * calls detect() afresh at the cut edges. all() fills in a missing category set chunk by chunk,
 * and detect() hands each found item back to its record by guid. The stop flag is checked at the
 * start of each chunk and again before a result is kept.
 */
#include "ostrelkit/fit/DetectionCache.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/detection/SecretDetector.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace ostrel {

DetectionCache::DetectionCache(std::vector<MessageRecord> records, Detector detector, unsigned threads)
    : DetectionCache(std::make_shared<const std::vector<MessageRecord>>(std::move(records)), std::move(detector),
                     threads)
{
}

// A null list becomes an empty one, so records_ can be dereferenced everywhere else without a
// check.
DetectionCache::DetectionCache(SharedRecords records, Detector detector, unsigned threads)
    : records_(records ? std::move(records) : std::make_shared<const std::vector<MessageRecord>>()),
      detector_(detector ? std::move(detector)
                         : Detector([](std::span<const MessageRecord> list, SecretCategorySet enabled) {
                               return SecretDetector::detect(list, enabled, true);
                           })),
      threads_(threads)
{
}

void DetectionCache::stop() { stopped_.raise(); }

bool DetectionCache::isStopped() const { return stopped_.isSet(); }

DetectionCache::PerRecord DetectionCache::detect(std::span<const MessageRecord> records, size_t lo, size_t hi,
                                                 SecretCategorySet enabled) const
{
    // The comparison avoids wrapping below zero, as sizes are unsigned. For records 512 to 1024 of
    // 2000 the window runs from 492 to 1027.
    const size_t windowLower = lo > contextBefore ? lo - contextBefore : 0;
    const size_t windowUpper = std::min(hi + contextAfter, records.size());
    std::vector<DetectedSecret> found = detector_(records.subspan(windowLower, windowUpper - windowLower), enabled);
    PerRecord items(hi - lo);
    if (found.empty())
        return items;
    // The items of each guid in the detector's order. Most windows have none or a few, so
    // only their guids are looked up, not every record's.
    std::unordered_map<std::string_view, std::vector<size_t>> byGuid;
    // The map's keys are views into the guids held by `found`, so those strings must stay in place
    // while their entry exists.
    for (size_t k = 0; k < found.size(); ++k)
        byGuid[found[k].guid].push_back(k);
    // A guid that occurs twice takes its items once, at its first record; the items of
    // context records are dropped.
    for (size_t i = lo; i < hi && !byGuid.empty(); ++i)
        if (records[i].guid)
            if (const auto own = byGuid.find(*records[i].guid); own != byGuid.end()) {
                // The key views the guid of the first of these items: it goes before they move.
                const std::vector<size_t> mine = std::move(own->second);
                byGuid.erase(own);
                for (const size_t k : mine)
                    items[i - lo].push_back(std::move(found[k]));
            }
    return items;
}

std::shared_ptr<const DetectionCache::PerRecord> DetectionCache::all(SecretCategorySet enabled)
{
    // Held through the computation, so a second caller asking for the same categories waits and
    // then finds them kept instead of detecting again.
    const std::lock_guard lock(mutex_);
    for (const auto& [categories, items] : perRecord_)
        if (categories == enabled)
            return items;

    const size_t count = records_->size();
    auto items = std::make_shared<PerRecord>(count);
    // Rounds up so that a last, shorter chunk is included: 1000 records make 2 chunks, and none
    // make 0.
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    runTasks(chunks, threads_, [&](size_t chunk) {
        if (isStopped())
            return;
        const size_t lo = chunk * chunkSize;
        const size_t hi = std::min(count, lo + chunkSize);
        PerRecord found = detect(*records_, lo, hi, enabled);
        // Each chunk writes only its own slots of the presized list, so chunks need no lock among
        // themselves.
        std::move(found.begin(), found.end(), items->begin() + static_cast<std::ptrdiff_t>(lo));
    });
    // Chunks that saw the flag left their lists empty, so keeping this result would pass off
    // unread records as having no items.
    if (isStopped())
        return nullptr;
    perRecord_.emplace_back(enabled, items);
    return items;
}

std::optional<std::vector<DetectedSecret>> DetectionCache::detected(const Export::Scope& scope)
{
    const SecretCategorySet enabled = scope.enabledDetectors;
    if (enabled.isEmpty())
        return std::vector<DetectedSecret>{};
    std::vector<size_t> indices;
    for (size_t i = 0; i < records_->size(); ++i)
        if (!scope.dateRange || scope.dateRange->contains((*records_)[i].date))
            indices.push_back(i);
    if (indices.empty())
        return std::vector<DetectedSecret>{};

    const size_t first = indices.front();
    const size_t last = indices.back();
    // The indices ascend, so they are consecutive exactly when their spread equals their count: 3,
    // 4, 6 spread over 4 but number 3. Only a consecutive scope can be viewed as one stretch of
    // the list.
    if (last - first + 1 != indices.size()) {
        // Out of date order: the scope's records on their own, without the cache.
        std::vector<MessageRecord> scoped;
        scoped.reserve(indices.size());
        for (const size_t i : indices)
            scoped.push_back((*records_)[i]);
        return detector_(scoped, enabled);
    }

    const std::shared_ptr<const PerRecord> cached = all(enabled);
    if (!cached)
        return std::nullopt;
    const std::span<const MessageRecord> scoped = std::span<const MessageRecord>(*records_).subspan(first, indices.size());
    const size_t n = scoped.size();
    // Kept items near a cut edge were found with records outside the scope as context, so those
    // stretches are detected again; an edge that is also the list's own needs none. For records
    // 100 to 149 of 1000, head is 20 and tailStart 47, leaving 27 records to the kept lists. In a
    // scope of 10 records inside the list, head covers them all, and the max keeps the tail from
    // repeating any.
    const size_t head = first == 0 ? 0 : std::min(n, contextBefore);
    const size_t tailStart = last + 1 == records_->size() ? n : std::max(n >= contextAfter ? n - contextAfter : 0, head);

    std::vector<DetectedSecret> result;
    const auto append = [&result](const std::vector<DetectedSecret>& items) {
        result.insert(result.end(), items.begin(), items.end());
    };
    if (head > 0)
        for (const auto& items : detect(scoped, 0, head, enabled))
            append(items);
    for (size_t j = head; j < tailStart; ++j)
        append((*cached)[first + j]);
    if (tailStart < n)
        for (const auto& items : detect(scoped, tailStart, n, enabled))
            append(items);
    return result;
}

}  // namespace ostrel
