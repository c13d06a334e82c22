/*
 * Renders one fixed record list for many scopes, reusing the costly scans between calls. render
 * picks the records in range, obtains detections and removal ranges, scrubs identities, folds the
 * removals into the given redactions and writes the wanted formats. For a list in date order the
 * scans go through detected and scrubbed, which compute results for the whole list under mutex_
 * and then cut out the requested indices. An unsorted list is filtered and scanned afresh on each
 * call. The record list never changes after construction, which is what lets cached results be
 * addressed by index.
 */
#include "ostrelkit/transcript/ExportScopeRenderer.h"

#include "ostrelkit/scrubbing/IdentityScrub.h"
#include "ostrelkit/base/ParallelMap.h"
#include "ostrelkit/transcript/RenderCancelled.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "ostrelkit/detection/TextNormalizer.h"
#include "ostrelkit/transcript/Transcript.h"

#include <unicode/timezone.h>

#include <algorithm>

namespace ostrel {
namespace {

// Equal dates count as ordered, and so does an empty list. The binary searches in indices are
// valid only when this holds.
bool inDateOrder(const std::vector<MessageRecord>& records)
{
    return std::is_sorted(records.begin(), records.end(),
                          [](const MessageRecord& a, const MessageRecord& b) { return a.date < b.date; });
}

}  // namespace

// isSorted_ is computed from the member, not the parameter, which has been moved from by then.
// That works because records_ is declared before isSorted_ and members are initialized in
// declaration order.
Export::ScopeRenderer::ScopeRenderer(std::vector<MessageRecord> records, std::string number,
                                     std::optional<Transcript::GroupRenderInfo> group,
                                     std::vector<Transcript::SystemEvent> systemEvents,
                                     std::vector<SkippedMessage> skipped, bool noteToSelf, unsigned threads)
    : records_(std::move(records)), number_(std::move(number)), group_(std::move(group)),
      systemEvents_(std::move(systemEvents)), skipped_(std::move(skipped)), noteToSelf_(noteToSelf),
      isSorted_(inDateOrder(records_)), threads_(threads)
{
}

// Only this constructor fills named_; with the other one, render uses the scope's known names as
// they come.
Export::ScopeRenderer::ScopeRenderer(std::vector<MessageRecord> records, const Conversation& conversation,
                                     std::map<int64_t, std::string> labels,
                                     std::vector<Transcript::SystemEvent> systemEvents,
                                     std::vector<SkippedMessage> skipped, unsigned threads)
    : records_(std::move(records)), number_(conversation.primaryIdentifier),
      group_(Export::groupRenderInfo(conversation)),
      systemEvents_(conversation.isGroup ? std::move(systemEvents) : std::vector<Transcript::SystemEvent>{}),
      skipped_(std::move(skipped)), noteToSelf_(conversation.isNoteToSelf),
      named_(std::make_pair(conversation, std::move(labels))), isSorted_(inDateOrder(records_)), threads_(threads)
{
}

// Takes no lock, so it can reach a render that is holding mutex_ during a long scan.
void Export::ScopeRenderer::cancel()
{
    stop_->raise();
}

// Turns a date range that includes both ends into a half-open pair of indices. With dates 10, 20,
// 20, 30 and the range 20 to 20, lo stops at 1 and hi at 3, which selects both middle records.
std::pair<size_t, size_t> Export::ScopeRenderer::indices(const std::optional<DateRange>& range) const
{
    if (!range)
        return {0, records_.size()};
    const auto lo = std::partition_point(records_.begin(), records_.end(),
                                         [&](const MessageRecord& record) { return record.date < range->lower; });
    const auto hi = std::partition_point(records_.begin(), records_.end(),
                                         [&](const MessageRecord& record) { return record.date <= range->upper; });
    const size_t low = static_cast<size_t>(lo - records_.begin());
    // A range whose upper end lies before its lower one would give hi below lo, and hi - lo in
    // render would wrap around. Raising hi to low makes the range empty instead.
    return {low, std::max(low, static_cast<size_t>(hi - records_.begin()))};
}

// Built at the first need and then kept for the life of the renderer. If the scan is stopped by an
// exception, input_ is still null and the next caller starts over. The caller must hold mutex_.
const DetectorInput& Export::ScopeRenderer::builtInput(const StopFlag& stop)
{
    if (!input_) {
        struct Prepared {
            std::optional<NormalizedText> body;
            std::optional<TextProfile> profile;
        };
        auto prepared = parallelMap<Prepared>(records_.size(), stop, threads_, [&](size_t i) {
            Prepared item;
            // Records without a guid are not normalized, but they still take up a slot, so that
            // entry i belongs to records_[i] throughout.
            if (records_[i].guid) {
                item.body = TextNormalizer::normalize(toUtf16(records_[i].text));
                item.profile.emplace(item.body->text, true);
            }
            return item;
        });
        std::vector<std::optional<NormalizedText>> bodies;
        std::vector<std::optional<TextProfile>> profiles;
        bodies.reserve(prepared.size());
        profiles.reserve(prepared.size());
        for (Prepared& item : prepared) {
            bodies.push_back(std::move(item.body));
            profiles.push_back(std::move(item.profile));
        }
        input_ = std::make_unique<DetectorInput>(records_, std::move(bodies), std::move(profiles), true);
    }
    return *input_;
}

// The lock covers finding or building the memo, while the extraction for lo to hi runs outside it.
// The shared pointer keeps the memo alive if another render pushes it out of the cache meanwhile,
// and the input pointer stays good because input_ is never replaced once set.
std::vector<DetectedSecret> Export::ScopeRenderer::detected(size_t lo, size_t hi, SecretCategorySet enabled,
                                                           const StopFlag& stop)
{
    std::shared_ptr<const DetectionMemo> memo;
    const DetectorInput* input = nullptr;
    {
        const std::lock_guard lock(mutex_);
        input = &builtInput(stop);
        if (auto held = detections_.value(enabled)) {
            memo = std::move(*held);
        } else {
            // Built over all records rather than lo to hi, so that a later call with other dates
            // can use it. A second render that needs the same categories waits at the lock and
            // then finds the result.
            memo = std::make_shared<const DetectionMemo>(DetectionMemo::build(*input, enabled, stop, threads_));
            detections_.insert(memo, enabled);
        }
    }
    return memo->detected(lo, hi, *input, enabled);
}

RedactionSet Export::ScopeRenderer::scrubbed(size_t lo, size_t hi, ScrubberCategorySet categories,
                                             const StopFlag& stop)
{
    // Leaving here for an empty request avoids scanning the whole list for nothing.
    if (categories.isEmpty() || lo >= hi)
        return {};
    std::shared_ptr<const RemovalRanges> ranges;
    {
        const std::lock_guard lock(mutex_);
        if (auto held = scrubs_.value(categories)) {
            ranges = std::move(*held);
        } else {
            ranges = std::make_shared<const RemovalRanges>(
                parallelMap<std::vector<IntRange>>(records_.size(), stop, threads_, [&](size_t i) {
                    // Records without a guid get an empty list of ranges. The loop at the end
                    // relies on this: it dereferences the guid only where there is a range to add.
                    return records_[i].guid ? SecretScrubber::ranges(std::string_view(records_[i].text), categories)
                                            : std::vector<IntRange>{};
                }));
            scrubs_.insert(ranges, categories);
        }
    }
    RedactionSet set;
    for (size_t i = lo; i < hi; ++i)
        for (const IntRange& range : (*ranges)[i])
            set.add(Redaction{*records_[i].guid, range});
    return set;
}

Export::Rendered Export::ScopeRenderer::render(const Formats& formats, const Scope& requested,
                                               const RedactionSet& redactions, bool detect,
                                               std::optional<TaskProbe> task)
{
    // Combines the renderer's own flag with the optional task, so either of them stops this
    // render.
    const StopFlag flag(stop_, std::move(task));
    if (flag.isSet())
        throw RenderCancelled();

    Scope scope = requested;
    if (named_)
        scope.knownNames = Export::knownNames(named_->first, named_->second, requested.knownNames);

    // The records in range: a slice of a list in date order, else a filtered copy.
    size_t lo = 0;
    size_t hi = 0;
    std::vector<MessageRecord> filtered;
    std::span<const MessageRecord> inRange;
    // lo and hi are meaningful only in the sorted case; further down they are read only behind the
    // same isSorted_ test.
    if (isSorted_) {
        std::tie(lo, hi) = indices(scope.dateRange);
        inRange = std::span<const MessageRecord>(records_).subspan(lo, hi - lo);
    } else {
        filtered = Export::unredactedRecords(records_, scope);
        inRange = filtered;
    }

    Rendered rendered;
    // A skipped message without a date can't be placed in a range, so it is reported only when the
    // scope has no date range.
    for (const SkippedMessage& skipped : skipped_)
        if (!scope.dateRange || (skipped.date && scope.dateRange->contains(*skipped.date)))
            rendered.skipped.push_back(skipped);
    const bool wantsText = formats.contains(Format::txt);
    const bool wantsLines = formats.contains(Format::jsonl);

    if (!inRange.empty()) {
        // Cancellation is held back until both scans have had their turn, then thrown again. Other
        // exceptions are not caught here and leave at once.
        std::exception_ptr held;
        try {
            if (detect && !scope.enabledDetectors.isEmpty())
                rendered.detected = isSorted_ ? detected(lo, hi, scope.enabledDetectors, flag)
                                              : SecretDetector::detect(inRange, scope.enabledDetectors, true);
        } catch (const RenderCancelled&) {
            held = std::current_exception();
        }
        RedactionSet removals;
        try {
            removals = isSorted_ ? scrubbed(lo, hi, scope.enabledScrubbers, flag)
                                 : Export::removals(inRange, scope.enabledScrubbers, nullptr, threads_);
        } catch (const RenderCancelled&) {
            held = std::current_exception();
        }
        // A stopped detection or removal scan leaves nothing worth writing.
        if (held)
            std::rethrow_exception(held);

        const std::vector<Transcript::SystemEvent> events = Export::eventsInScope(systemEvents_, scope);

        const IdentityScrub identity(scope.enabledScrubbers, scope.enabledDetectors, inRange, group_);
        const Transcript::KnownNames knownNames = identity.knownNames(scope.knownNames);
        rendered.unredactedRecords = identity.records(std::vector<MessageRecord>(inRange.begin(), inRange.end()));
        // This span looks into rendered.unredactedRecords, so that vector must not be resized or
        // replaced until both formats are written.
        const std::span<const MessageRecord> written = rendered.unredactedRecords;
        rendered.messageCount = static_cast<int64_t>(written.size());
        const RedactionSet effective = Export::folded(redactions, removals, written);

        // The default zone is read once per render, so text and JSON lines agree on local times.
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        if (wantsText)
            Export::writeText(rendered, written, scope, identity, number_, group_, events, effective, knownNames,
                              *zone, noteToSelf_, threads_);
        if (wantsLines)
            rendered.jsonl = Transcript::jsonLines(written, effective, scope.anonymizeSpeakers, knownNames, *zone);
    } else {
        // With no message in range, a wanted format is still set, to an empty string.
        if (wantsText)
            rendered.txt = std::string();
        if (wantsLines)
            rendered.jsonl = std::string();
    }

    // The unsorted scans above are not given the flag, so a cancellation during them is noticed
    // here at the latest.
    if (flag.isSet())
        throw RenderCancelled();
    return rendered;
}

}  // namespace ostrel
