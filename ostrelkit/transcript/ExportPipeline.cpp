/*
 * Turns a conversation's records into text and JSON lines with redactions applied. A render
 * narrows the records to the date range, runs secret detection beside the removal scan, scrubs
 * identities from labels, folds manual and scrubbed redactions together, and then runs both
 * writers in parallel. An optional cache supplies ranges, detected items and quote links, keyed by
 * a fingerprint of the records in range. The smaller public functions expose single steps of the
 * same path, such as filtering and folding.
 */
#include "ostrelkit/transcript/Export.h"

#include "ostrelkit/transcript/ExportCache.h"
#include "ostrelkit/scrubbing/IdentityScrub.h"
#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/extraction/QuoteReactions.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "ostrelkit/transcript/Transcript.h"

#include <algorithm>
#include <unicode/timezone.h>

namespace ostrel {
namespace {

constexpr size_t removalChunk = 256;

// A static object, so that render can bind a reference to it when the request has no redactions.
const RedactionSet& noRedactions()
{
    static const RedactionSet empty;
    return empty;
}

// Expects one range list per record, in the same order. Records without a guid are passed over
// because a redaction is addressed by guid.
RedactionSet redactionsFrom(std::span<const MessageRecord> records, const std::vector<std::vector<IntRange>>& ranges)
{
    RedactionSet set;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].guid)
            for (const IntRange& range : ranges[i])
                set.add(Redaction{*records[i].guid, range});
    return set;
}

// A fingerprint passed in must be the one of these same records, since the cache answers from it
// without looking at their texts. Without a cache the scan is split here instead.
std::vector<std::vector<IntRange>> rangesOf(std::span<const MessageRecord> records, ScrubberCategorySet categories,
                                            ExportCache* cache, unsigned threads,
                                            std::optional<uint64_t> fingerprint = std::nullopt)
{
    const auto compute = [categories](const MessageRecord& record) {
        return record.guid ? SecretScrubber::ranges(std::string_view(record.text), categories)
                           : std::vector<IntRange>{};
    };
    if (cache != nullptr && fingerprint)
        return cache->removalRanges(records, *fingerprint, categories, threads, compute);
    if (cache != nullptr)
        return cache->removalRanges(records, categories, threads, compute);
    std::vector<std::vector<IntRange>> ranges(records.size());
    if (categories.isEmpty())
        return ranges;
    // Rounds up, so 257 records make two chunks and an empty list makes none.
    const size_t chunks = (records.size() + removalChunk - 1) / removalChunk;
    runTasks(chunks, threads, [&](size_t chunk) {
        const size_t end = std::min(records.size(), (chunk + 1) * removalChunk);
        for (size_t i = chunk * removalChunk; i < end; ++i)
            ranges[i] = compute(records[i]);
    });
    return ranges;
}

std::vector<DetectedSecret> detectWithCache(std::span<const MessageRecord> records, SecretCategorySet enabled,
                                            ExportCache* cache, uint64_t fingerprint)
{
    // A hit hands back the cache's copy, which can be moved out. On a miss the cache gets a copy
    // of the result, as the original goes to the caller.
    if (cache != nullptr)
        if (auto held = cache->detected(records, fingerprint, enabled))
            return std::move(*held);
    std::vector<DetectedSecret> found = SecretDetector::detect(records, enabled, true);
    if (cache != nullptr)
        cache->storeDetected(records, fingerprint, enabled, found);
    return found;
}

}  // namespace

// Built once, on first use, and shared by all callers. It has no date limit, trimming or
// scrubbing, but turns on all detectors.
const Export::Scope& Export::Scope::all()
{
    static const Scope scope{
        .dateRange = std::nullopt,
        .trim = Transcript::TrimOptions::none,
        .anonymizeSpeakers = false,
        .showSystemEvents = false,
        .enabledScrubbers = {},
        .enabledDetectors = SecretCategorySet::all(),
        .knownNames = {},
    };
    return scope;
}

std::vector<MessageRecord> Export::unredactedRecords(std::span<const MessageRecord> records, const Scope& scope)
{
    if (!scope.dateRange)
        return {records.begin(), records.end()};
    std::vector<MessageRecord> kept;
    for (const MessageRecord& record : records)
        if (scope.dateRange->contains(record.date))
            kept.push_back(record);
    return kept;
}

// Avoids copying when the records in range stand next to each other. The result points either into
// the caller's records or into the kept vector, so both must outlive it.
std::span<const MessageRecord> Export::unredactedRecordsView(std::span<const MessageRecord> records, const Scope& scope,
                                                             std::vector<MessageRecord>& kept)
{
    if (!scope.dateRange)
        return records;
    const auto inRange = [&](const MessageRecord& record) { return scope.dateRange->contains(record.date); };
    const auto first = std::find_if(records.begin(), records.end(), inRange);
    const auto end = std::find_if_not(first, records.end(), inRange);
    // With records out, in, in, out, nothing after the first run is in range and the view covers
    // those two. With in, out, in, a later match remains, so the records are copied instead. If
    // none match, both ends are the end of the list and the view is empty.
    if (std::none_of(end, records.end(), inRange))
        return {first, end};
    kept = unredactedRecords(records, scope);
    return kept;
}

std::vector<MessageRecord> Export::records(std::span<const MessageRecord> records, const Scope& scope)
{
    return unredactedRecords(records, scope);
}

RedactionSet Export::removals(std::span<const MessageRecord> records, ScrubberCategorySet categories,
                              ExportCache* cache, unsigned threads)
{
    // Returns before any scan or cache lookup, as there is nothing to remove.
    if (categories.isEmpty() || records.empty())
        return {};
    return redactionsFrom(records, rangesOf(records, categories, cache, threads));
}

RedactionSet Export::folded(const RedactionSet& manual, const RedactionSet& scrubbed,
                            std::span<const MessageRecord> records)
{
    // Starts from a copy of the manual set and adds the scrubbed ranges first, so the carry to
    // quoted reactions sees both kinds together.
    RedactionSet set = manual;
    for (const Redaction& redaction : scrubbed.all())
        set.add(redaction);
    return QuoteReactions::carryRedactions(set, records);
}

// The same fold with the links supplied by the caller; they must have been made from a list that
// matches these records.
RedactionSet Export::folded(const RedactionSet& manual, const RedactionSet& scrubbed,
                            std::span<const MessageRecord> records, const QuoteReactions::Links& links)
{
    RedactionSet set = manual;
    for (const Redaction& redaction : scrubbed.all())
        set.add(redaction);
    return QuoteReactions::carryRedactions(set, records, links);
}

RedactionSet Export::effectiveRedactions(const RedactionSet& manual, std::span<const MessageRecord> records,
                                         const Scope& scope, ExportCache* cache, unsigned threads)
{
    // The same steps as in render, one after the other and without identity scrubbing or stored
    // links. The records are taken as given: the scope's date range is not applied here.
    return folded(manual, removals(records, scope.enabledScrubbers, cache, threads), records);
}

Export::Rendered Export::render(const RecordRender& request)
{
    const Scope& scope = request.scope;
    Rendered rendered;
    const bool wantsText = request.formats.contains(Format::txt);
    const bool wantsLines = request.formats.contains(Format::jsonl);

    // Without a date range every record is in range: the writers read the caller's records
    // and the copy that the result returns is made beside them.
    std::vector<MessageRecord> filtered;
    if (scope.dateRange)
        filtered = unredactedRecords(request.records, scope);
    const std::span<const MessageRecord> inRange = scope.dateRange ? std::span<const MessageRecord>(filtered)
                                                                    : request.records;
    // With a date range set, a skipped message that has no date is left out, since it cannot be
    // placed in the range. Without one, all are reported.
    for (const SkippedMessage& skipped : request.skipped)
        if (!scope.dateRange || (skipped.date && scope.dateRange->contains(*skipped.date)))
            rendered.skipped.push_back(skipped);
    // Requested formats are still set, to empty strings. The skipped messages are already in the
    // result, while detection, scrubbing and group handling are bypassed.
    if (inRange.empty()) {
        if (wantsText)
            rendered.txt = std::string();
        if (wantsLines)
            rendered.jsonl = std::string();
        return rendered;
    }

    // Detection over the whole list and the removal scan of each body share the threads:
    // detection is one long task, taken first, and the removal chunks fill the rest.
    std::vector<std::vector<IntRange>> removalRanges;
    const bool detect = request.detect && !scope.enabledDetectors.isEmpty();
    const bool scrub = !scope.enabledScrubbers.isEmpty();
    const unsigned threads = request.threads == 0 ? defaultThreadCount() : request.threads;
    // With a cache, the list's fingerprint is made once and keys everything kept per list.
    const uint64_t fingerprint = request.cache != nullptr ? ExportCache::fingerprint(inRange) : 0;
    // The two tasks write to different variables and so need no lock. Both must be finished before
    // the ranges and detected items are read below.
    runTasks(2, threads, [&](size_t task) {
        if (task == 0 && detect)
            rendered.detected = detectWithCache(inRange, scope.enabledDetectors, request.cache, fingerprint);
        // Leaves one thread for detection: with 8 threads the scan gets 7, and with 1 it still
        // gets 1.
        if (task == 1 && scrub)
            removalRanges = rangesOf(inRange, scope.enabledScrubbers, request.cache,
                                     threads > 1 ? threads - 1 : 1, fingerprint);
    });
    // Without scrubbing the range list was never sized, so it must not be indexed per record.
    const RedactionSet scrubbed = scrub ? redactionsFrom(inRange, removalRanges) : RedactionSet();

    const std::vector<Transcript::SystemEvent> events = eventsInScope(request.systemEvents, scope);

    // Built from the original records in range, before any label is replaced.
    const IdentityScrub identity(scope.enabledScrubbers, scope.enabledDetectors, inRange, request.group);
    const Transcript::KnownNames knownNames = identity.knownNames(scope.knownNames);
    const bool relabel = !identity.labelMap().empty();
    // Filtered records are moved, not copied, so the view of those in range must not be read after
    // this when a date range is set. With neither a date range nor new labels, nothing happens
    // here and the copy is made beside the writers.
    if (relabel || scope.dateRange)
        rendered.unredactedRecords = identity.records(scope.dateRange ? std::move(filtered)
                                                                      : std::vector<MessageRecord>(inRange.begin(),
                                                                                                   inRange.end()));
    // Points into the result when that was filled above, so its record list must not be changed
    // while the writers run.
    const std::span<const MessageRecord> written =
        relabel || scope.dateRange ? std::span<const MessageRecord>(rendered.unredactedRecords) : inRange;
    rendered.messageCount = static_cast<int64_t>(written.size());

    // The written records have the guids and texts of those in range (the scrub changes
    // labels only), so the fingerprint of the latter keys the quote links of the former.
    const RedactionSet& manual = request.redactions != nullptr ? *request.redactions : noRedactions();
    // The pointer returned by the cache is a temporary that lives until the end of this full
    // expression, which keeps the links alive throughout the fold even if another render replaces
    // them in the cache.
    const RedactionSet effective =
        request.cache != nullptr ? folded(manual, scrubbed, written, *request.cache->quoteLinks(written, fingerprint))
                                 : folded(manual, scrubbed, written);

    // The caller owns the zone that ICU creates. One zone is made for both writers, so their times
    // agree, and it has to outlive the tasks below.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    std::vector<MessageRecord> copied;
    // Each task fills its own output: the text and its render result, the JSON lines, or the local
    // copy. The detected items that the text writer reads were finished earlier.
    runTasks(3, threads, [&](size_t task) {
        if (task == 0 && wantsText)
            writeText(rendered, written, scope, identity, request.number, request.group, events, effective,
                      knownNames, *zone, request.noteToSelf, threads);
        if (task == 1 && wantsLines)
            rendered.jsonl = Transcript::jsonLines(written, effective, scope.anonymizeSpeakers, knownNames, *zone);
        if (task == 2 && !relabel && !scope.dateRange)
            copied.assign(inRange.begin(), inRange.end());
    });
    // Completes the case left open above, where the writers read the caller's records directly;
    // the result still returns its own copy.
    if (!relabel && !scope.dateRange)
        rendered.unredactedRecords = std::move(copied);
    return rendered;
}

// Gives nothing unless the scope shows system events; the date range then applies to events as it
// does to messages.
std::vector<Transcript::SystemEvent> Export::eventsInScope(std::span<const Transcript::SystemEvent> events,
                                                           const Scope& scope)
{
    std::vector<Transcript::SystemEvent> shown;
    if (scope.showSystemEvents)
        for (const Transcript::SystemEvent& event : events)
            if (!scope.dateRange || scope.dateRange->contains(event.date))
                shown.push_back(event);
    return shown;
}

// Fills the text and the render result, and reads the detected items already stored there, so
// detection has to come first.
void Export::writeText(Rendered& rendered, std::span<const MessageRecord> written, const Scope& scope,
                       const IdentityScrub& identity, const std::string& number,
                       const std::optional<Transcript::GroupRenderInfo>& group,
                       std::span<const Transcript::SystemEvent> events, const RedactionSet& effective,
                       const Transcript::KnownNames& knownNames, const icu::TimeZone& zone, bool noteToSelf,
                       unsigned threads)
{
    std::string header = number;
    // With identity scrubbing active, a number that is itself an identifier under the enabled
    // scrubbers is replaced whole. Any other header goes through the same text scrub as names.
    if (!identity.isInactive()) {
        header = !scope.enabledScrubbers.isEmpty() && IdentityScrub::isIdentifier(number, scope.enabledScrubbers)
                     ? std::string("[redacted]")
                     : identity.text(number);
    }
    // Group and events are scrubbed here because the renderer takes them ready to print.
    const auto scrubbedGroup = identity.group(group);
    const auto scrubbedEvents = identity.events(events);
    // The piece count is a whole division with a floor of one, so a list shorter than one piece
    // still renders. A single thread gets one piece whatever the length.
    Transcript::RenderResult result = Transcript::compactText({
        .records = written,
        .number = std::move(header),
        .trim = scope.trim,
        .redactions = &effective,
        .detected = rendered.detected,
        .anonymize = scope.anonymizeSpeakers,
        .group = scrubbedGroup,
        .systemEvents = scrubbedEvents,
        .knownNames = &knownNames,
        .timeZone = &zone,
        .noteToSelf = noteToSelf,
        .pieces = threads == 1 ? 1 : std::max<size_t>(1, written.size() / Transcript::messagesPerPiece),
        .threads = threads,
    });
    // The conversion reads the result's text, so it has to come before the result is moved away.
    rendered.txt = Transcript::utf8Text(result.text(), Transcript::utf8PieceUnits, threads);
    rendered.result = std::move(result);
}

}  // namespace ostrel
