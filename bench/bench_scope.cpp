// A change of date preset over the largest conversation of the 1,000,000-message sample,
// the records read once and kept in memory, every flag category enabled, on the machine's
// own threads. The iterations cycle through All, 1y and 90d, so every render is a change of
// preset; detection is never run over the whole list again.
//
// - detectionCache: the page's way: the names check, the scope's flagged items from the
//   detection cache (only its edges detected again), the effective redactions and the
//   text transcript. Target: under 300 ms.
// - scopeRenderer: the scope renderer's render of the text transcript, its detection memo
//   and removal ranges kept.
//
// The sample (seed 1) and its contacts are generated once and kept as bench-sample-1m.db
// and bench-sample-1m.vcf in the working folder.

#include "BenchSupport.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/fit/DetectionCache.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportScopeRenderer.h"
#include "ostrelkit/transcript/ScopeRender.h"
#include "ostrelkit/transcript/Transcript.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <iostream>

using namespace ostrel;

namespace {

using Loaded = bench::LoadedConversation;

const Loaded& loaded()
{
    static const Loaded made = bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
    return made;
}

// The scope of a preset counted back from the newest message.
Export::Scope presetScope(double days)
{
    const Loaded& l = loaded();
    Export::Scope scope;
    scope.enabledDetectors = SecretCategorySet::all();
    scope.showSystemEvents = true;
    scope.knownNames = Export::knownNames(l.conversation, l.labels, {});
    const Date newest = l.read.records.back().date;
    const Date oldest = l.read.records.front().date;
    if (days > 0)
        scope.dateRange = Export::DateRange{std::max(oldest, Date{newest.unixSeconds - days * 86'400}), newest};
    return scope;
}

void BM_PresetChange_detectionCache(benchmark::State& state)
{
    const Loaded& l = loaded();
    DetectionCache cache(l.read.records);
    const Export::Scope scopes[] = {presetScope(0), presetScope(365), presetScope(90)};
    if (!cache.all(SecretCategorySet::all()))
        state.SkipWithError("the cache was stopped");
    const auto group = Export::groupRenderInfo(l.conversation);
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const RedactionSet manual;
    size_t turn = 0;
    for (auto _ : state) {
        const Export::Scope& scope = scopes[turn++ % 3];
        const std::vector<MessageRecord> records = Export::unredactedRecords(l.read.records, scope);
        std::vector<Transcript::SystemEvent> events;
        for (const auto& event : l.read.events)
            if (!scope.dateRange || scope.dateRange->contains(event.date))
                events.push_back(event);
        if (!ScopeRender::namesAreUnchanged(records, l.conversation.primaryIdentifier, scope, group, events)) {
            state.SkipWithError("the names check failed: the page would go through the Export renderer");
            break;
        }
        const auto detected = cache.detected(scope);
        const RedactionSet effective = Export::effectiveRedactions(manual, records, scope);
        const Transcript::RenderResult result = Transcript::compactText({
            .records = records,
            .number = l.conversation.primaryIdentifier,
            .trim = scope.trim,
            .redactions = &effective,
            .detected = *detected,
            .group = group,
            .systemEvents = events,
            .knownNames = &scope.knownNames,
            .timeZone = zone.get(),
            .noteToSelf = l.conversation.isNoteToSelf,
        });
        benchmark::DoNotOptimize(result.text().data());
    }
    state.counters["records"] = static_cast<double>(l.read.records.size());
}
BENCHMARK(BM_PresetChange_detectionCache)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_PresetChange_scopeRenderer(benchmark::State& state)
{
    const Loaded& l = loaded();
    Export::ScopeRenderer renderer(l.read.records, l.conversation, l.labels, l.read.events, l.read.skipped);
    Export::Scope scopes[] = {presetScope(0), presetScope(365), presetScope(90)};
    for (Export::Scope& scope : scopes)
        scope.enabledScrubbers = ScrubberCategorySet::all();
    const RedactionSet manual;
    renderer.render({Export::Format::txt}, scopes[2], manual, true);  // fills the memo and removal ranges
    size_t turn = 0;
    for (auto _ : state) {
        const Export::Rendered rendered = renderer.render({Export::Format::txt}, scopes[turn++ % 3], manual, true);
        benchmark::DoNotOptimize(rendered.txt->data());
    }
}
BENCHMARK(BM_PresetChange_scopeRenderer)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
