/*
 * Runs the detector's passes once over a whole record list, then puts together the items of any
 * range from the stored results. `build` fills lists indexed by record number, and `detected`
 * copies their entries, running a pass again only where the range's edge changes what the pass may
 * read. Both need the same input and categories, since `detected` indexes lists that `build`
 * leaves empty for passes not enabled.
 */
#include "ostrelkit/transcript/DetectionMemo.h"

#include "ostrelkit/base/ParallelMap.h"
#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

// `build` and `detected` share this test, so `answers` is read just when it was filled.
bool asksAnswers(SecretCategorySet enabled)
{
    return enabled.contains(SecretCategory::password) || enabled.contains(SecretCategory::standingCode);
}

}  // namespace

DetectionMemo DetectionMemo::build(const DetectorInput& input, SecretCategorySet enabled, const StopFlag& stop,
                                   unsigned threads)
{
    const size_t n = input.records().size();
    DetectionMemo memo;
    // The 0 lets each record look back to the list's start for context; `detected` passes `lo`
    // there for a range's first record.
    memo.single = parallelMap<std::vector<DetectedSecret>>(n, stop, threads,
                                                           [&](size_t i) { return input.single(i, 0, enabled); });
    if (enabled.intersects(SecretDetector::joinedCategories)) {
        // The last record has none after it to join, so it gets the end n and no hits.
        auto windows = parallelMap<DetectorInput::Joined>(n, stop, threads, [&](size_t i) {
            return i + 1 < n ? input.joined(i, 0, n, enabled) : DetectorInput::Joined{n, {}};
        });
        memo.joinedEnd.reserve(n);
        memo.joined.reserve(n);
        for (DetectorInput::Joined& window : windows) {
            memo.joinedEnd.push_back(window.end);
            memo.joined.push_back(std::move(window.hits));
        }
    }
    if (asksAnswers(enabled))
        memo.answers = parallelMap<std::optional<DetectedSecret>>(n, stop, threads, [&](size_t i) {
            return i + 1 < n ? input.answer(i, enabled) : std::nullopt;
        });
    if (enabled.contains(SecretCategory::apiKey)) {
        auto blocks = parallelMap<DetectorInput::KeyBlock>(n, stop, threads,
                                                           [&](size_t i) { return input.keyBlock(i, n); });
        memo.keyLast.reserve(n);
        memo.keyBlocks.reserve(n);
        for (DetectorInput::KeyBlock& block : blocks) {
            memo.keyLast.push_back(block.last);
            memo.keyBlocks.push_back(std::move(block.hits));
        }
    }
    return memo;
}

std::vector<DetectedSecret> DetectionMemo::detected(size_t lo, size_t hi, const DetectorInput& input,
                                                    SecretCategorySet enabled) const
{
    if (enabled.isEmpty() || lo >= hi)
        return {};
    std::vector<DetectedSecret> found;
    const auto append = [&found](const std::vector<DetectedSecret>& items) {
        found.insert(found.end(), items.begin(), items.end());
    };
    // The first record of a range that does not start the list takes no context from the
    // record before the range; no window reads past the range's end.
    for (size_t i = lo; i < hi; ++i) {
        // For the range [5, 9) only record 5 is scanned again, as its stored result may rest on
        // record 4; records 6 to 8 come from the memo.
        if (i == lo && lo > 0)
            append(input.single(lo, lo, enabled));
        else
            append(single[i]);
    }
    // Joined windows and answers take at least two records, so a range of one has neither.
    if (hi - lo >= 2) {
        if (enabled.intersects(SecretDetector::joinedCategories))
            for (size_t i = lo; i + 1 < hi; ++i) {
                // joinedEnd is one past the window: with hi at 10, an end of 10 fits, and an end
                // of 11 makes the window be read again, cut at 10.
                if ((i == lo && lo > 0) || joinedEnd[i] > hi)
                    append(input.joined(i, lo, hi, enabled).hits);
                else
                    append(joined[i]);
            }
        // The range's last record is left out, as a reply to it would lie outside.
        if (asksAnswers(enabled))
            for (size_t i = lo; i + 1 < hi; ++i)
                if (answers[i])
                    found.push_back(*answers[i]);
    }
    if (enabled.contains(SecretCategory::apiKey))
        for (size_t i = lo; i < hi; ++i) {
            // keyLast is the last record read itself, hence the strict comparison: with hi at 10,
            // a block ending at record 9 fits and one ending at 10 is read again.
            if (keyLast[i] < hi)
                append(keyBlocks[i]);
            else
                append(input.keyBlock(i, hi).hits);
        }
    // The items stand here pass by pass, not in record order.
    return SecretDetector::consolidated(found);
}

}  // namespace ostrel
