/*
 * Keeps results that successive renders can reuse, in one map keyed by message guid and three
 * slots that each hold the last list's result. The per-message map is checked against a hash of
 * the text, the slots against a list fingerprint, the record count and, for ranges and detection,
 * the categories. One mutex guards all four, and it is released while ranges or links are being
 * made, so two renders may do the same work twice, but neither waits for the other's scan.
 */
#include "ostrelkit/transcript/ExportCache.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr size_t chunkSize = 256;

// std::hash promises equal results only within one run of the program, so these values must not be
// written to disk or compared between processes.
uint64_t hashText(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

// Shifting the seed makes the result depend on the order of the values, so the same messages in
// another order give another fingerprint.
uint64_t combine(uint64_t seed, uint64_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

uint64_t ExportCache::fingerprint(std::span<const MessageRecord> records)
{
    uint64_t seed = records.size();
    for (const MessageRecord& record : records) {
        // A missing guid counts as 0 instead of being skipped, so each record adds exactly two
        // values and its text still counts.
        seed = combine(seed, record.guid ? hashText(*record.guid) : 0);
        seed = combine(seed, hashText(record.text));
    }
    return seed;
}

std::vector<std::vector<IntRange>> ExportCache::removalRanges(std::span<const MessageRecord> records,
                                                               ScrubberCategorySet categories, unsigned threads,
                                                               const RangesOf& compute)
{
    // Sized up front so that the result lines up with the records by index; a record without a
    // guid keeps its empty entry.
    std::vector<std::vector<IntRange>> ranges(records.size());
    if (categories.isEmpty())
        return ranges;
    std::vector<uint64_t> hashes(records.size());
    std::vector<size_t> missing;
    {
        const std::lock_guard lock(mutex_);
        for (size_t i = 0; i < records.size(); ++i) {
            const MessageRecord& record = records[i];
            if (!record.guid)
                continue;
            // The hash is kept by index because the store step below needs it again for the
            // missing records.
            hashes[i] = hashText(record.text);
            const auto entry = removals_.find(*record.guid);
            // An entry whose text has changed counts as a miss even when it holds these
            // categories, since its ranges are offsets into the old text.
            if (entry != removals_.end() && entry->second.textHash == hashes[i]) {
                const auto held = entry->second.byCategories.find(categories.bits());
                if (held != entry->second.byCategories.end()) {
                    ranges[i] = held->second;
                    continue;
                }
            }
            missing.push_back(i);
        }
    }
    if (missing.empty())
        return ranges;

    // Rounds up: 600 missing records give (600 + 255) / 256 = 3 chunks, the last holding 88.
    const size_t chunks = (missing.size() + chunkSize - 1) / chunkSize;
    // Runs without the mutex. Tasks need no lock among themselves because each index in the
    // missing list belongs to one chunk and so each writes its own elements.
    runTasks(chunks, threads, [&](size_t chunk) {
        const size_t end = std::min(missing.size(), (chunk + 1) * chunkSize);
        for (size_t m = chunk * chunkSize; m < end; ++m)
            ranges[missing[m]] = compute(records[missing[m]]);
    });

    const std::lock_guard lock(mutex_);
    for (const size_t i : missing) {
        Removals& entry = removals_[*records[i].guid];
        // Checked again because another render may have changed the entry since the lookup. New
        // text drops the ranges of all category sets, not just this one.
        if (entry.textHash != hashes[i]) {
            entry.textHash = hashes[i];
            entry.byCategories.clear();
        }
        entry.byCategories[categories.bits()] = ranges[i];
    }
    return ranges;
}

std::vector<std::vector<IntRange>> ExportCache::removalRanges(std::span<const MessageRecord> records,
                                                               uint64_t fingerprint, ScrubberCategorySet categories,
                                                               unsigned threads, const RangesOf& compute)
{
    {
        const std::lock_guard lock(mutex_);
        if (lastRanges_ && lastRanges_->fingerprint == fingerprint && lastRanges_->count == records.size() &&
            lastRanges_->categories == categories.bits())
            return lastRanges_->ranges;
    }
    // The block above must have ended by here: the called overload locks the same mutex, which is
    // not recursive.
    std::vector<std::vector<IntRange>> ranges = removalRanges(records, categories, threads, compute);
    const std::lock_guard lock(mutex_);
    lastRanges_ = ListRanges{fingerprint, records.size(), categories.bits(), ranges};
    return ranges;
}

std::optional<std::vector<DetectedSecret>> ExportCache::detected(std::span<const MessageRecord> records,
                                                                  SecretCategorySet categories) const
{
    return detected(records, fingerprint(records), categories);
}

std::optional<std::vector<DetectedSecret>> ExportCache::detected(std::span<const MessageRecord> records,
                                                                  uint64_t key, SecretCategorySet categories) const
{
    const std::lock_guard lock(mutex_);
    // The count is compared along with the fingerprint, so lists of different length never match
    // even if their hashes collide.
    if (detection_ && detection_->fingerprint == key && detection_->count == records.size() &&
        detection_->categories == categories)
        return detection_->detected;
    return std::nullopt;
}

void ExportCache::storeDetected(std::span<const MessageRecord> records, SecretCategorySet categories,
                                std::vector<DetectedSecret> detected)
{
    storeDetected(records, fingerprint(records), categories, std::move(detected));
}

void ExportCache::storeDetected(std::span<const MessageRecord> records, uint64_t key, SecretCategorySet categories,
                                std::vector<DetectedSecret> detected)
{
    const std::lock_guard lock(mutex_);
    detection_ = Detection{key, records.size(), categories, std::move(detected)};
}

std::shared_ptr<const QuoteReactions::Links> ExportCache::quoteLinks(std::span<const MessageRecord> records,
                                                                     uint64_t fingerprint)
{
    {
        const std::lock_guard lock(mutex_);
        if (lastLinks_ && lastLinks_->fingerprint == fingerprint && lastLinks_->count == records.size())
            return lastLinks_->links;
    }
    // Made outside the lock. If two threads get here together, the later store stays in the slot
    // and each returns its own links; shared ownership keeps them alive after the slot is replaced
    // or cleared.
    auto links = std::make_shared<const QuoteReactions::Links>(QuoteReactions::links(records));
    const std::lock_guard lock(mutex_);
    lastLinks_ = ListLinks{fingerprint, records.size(), links};
    return links;
}

void ExportCache::clear()
{
    // One lock covers all four, so no other call sees them half cleared. A render already under
    // way may still store its results afterwards.
    const std::lock_guard lock(mutex_);
    removals_.clear();
    detection_.reset();
    lastRanges_.reset();
    lastLinks_.reset();
}

size_t ExportCache::cachedRemovals() const
{
    const std::lock_guard lock(mutex_);
    // Counts guids, not category sets: a message scanned under three sets counts once.
    return removals_.size();
}

}  // namespace ostrel
