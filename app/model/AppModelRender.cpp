// Turning the open conversation into the payload: the scope render, the payload render and
// their publication.

#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/model/PayloadColoring.h"
#include "app/model/ScopeRendererSlot.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/TaskProbe.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/fit/DetectionCache.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ScopeRender.h"
#include "ostrelkit/transcript/Transcript.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

namespace ostrel {

// What a scope render reads, copied on the main thread. The records are the detection
// cache's own copy of the list.
struct AppModel::ScopeSnapshot {
    std::shared_ptr<DetectionCache> detections;
    std::shared_ptr<ScopeRendererSlot> renderers;
    std::shared_ptr<ScopeMemo> memo;
    ScopeRendererSlot::Facts facts;
    Export::Scope scope;
    std::string speakers;
    RedactionSet redactions;
    std::stop_token stop;
};

struct AppModel::ScopeRendered {
    std::string text;
    // The same text, shared: the memo keeps this one (its own entry holds no `text`) and
    // the payload render reads it.
    std::shared_ptr<const std::string> shared;
    std::shared_ptr<const Transcript::RenderResult> result;
    std::vector<DetectedSecret> detected;
    int64_t messageCount = 0;
    std::vector<SkippedMessage> skipped;
    std::optional<ConversationStats> stats;
};

// The finished scope renders of one record list, newest first. Going back to a range just
// left (a year, then everything again) reuses its render instead of writing the whole
// transcript again; everything a render reads besides the list is in the key.
struct AppModel::ScopeMemo {
    struct Key {
        ScopeRendererSlot::Facts facts;
        Export::Scope scope;
        std::string speakers;
        RedactionSet redactions;
        bool operator==(const Key&) const = default;
    };

    // Two: the range shown and the one before it.
    static constexpr size_t kept = 2;

    std::shared_ptr<const ScopeRendered> find(const Key& key)
    {
        const std::lock_guard lock(mutex);
        for (const auto& [known, rendered] : entries)
            if (known == key)
                return rendered;
        return nullptr;
    }

    void keep(Key key, std::shared_ptr<const ScopeRendered> rendered)
    {
        std::vector<std::pair<Key, std::shared_ptr<const ScopeRendered>>> dropped;
        {
            const std::lock_guard lock(mutex);
            std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
            entries.insert(entries.begin(), {std::move(key), std::move(rendered)});
            while (entries.size() > kept) {
                dropped.push_back(std::move(entries.back()));
                entries.pop_back();
            }
        }
        // `dropped` goes here, on the render's thread, after the lock.
    }

    // The payload made from one of those renders with a prompt body. The render result and
    // the shared transcript are made once per render, so their addresses tell them apart.
    struct Payload {
        std::shared_ptr<const Transcript::RenderResult> result;
        std::shared_ptr<const std::string> transcript;
        std::optional<std::string> body;
        // The payload's text: without a prompt, the render's own shared transcript.
        std::shared_ptr<const std::string> text;
        int64_t tokens = 0;
        std::shared_ptr<const ColoredTranscript> colored;
    };

    std::optional<Payload> findPayload(const std::shared_ptr<const Transcript::RenderResult>& result,
                                       const std::shared_ptr<const std::string>& transcript,
                                       const std::optional<std::string>& body)
    {
        const std::lock_guard lock(mutex);
        for (const Payload& payload : payloads)
            if (payload.result == result && payload.transcript == transcript && payload.body == body)
                return payload;
        return std::nullopt;
    }

    void keepPayload(Payload made)
    {
        std::vector<Payload> dropped;
        {
            const std::lock_guard lock(mutex);
            std::erase_if(payloads, [&](const Payload& payload) {
                return payload.result == made.result && payload.transcript == made.transcript &&
                       payload.body == made.body;
            });
            payloads.insert(payloads.begin(), std::move(made));
            while (payloads.size() > kept) {
                dropped.push_back(std::move(payloads.back()));
                payloads.pop_back();
            }
        }
    }

    std::mutex mutex;
    std::vector<std::pair<Key, std::shared_ptr<const ScopeRendered>>> entries;
    std::vector<Payload> payloads;
};

namespace {

std::vector<Transcript::SystemEvent> eventsShown(const std::vector<Transcript::SystemEvent>& events,
                                                 const Export::Scope& scope)
{
    std::vector<Transcript::SystemEvent> shown;
    if (!scope.showSystemEvents)
        return shown;
    for (const Transcript::SystemEvent& event : events)
        if (!scope.dateRange || scope.dateRange->contains(event.date))
            shown.push_back(event);
    return shown;
}

std::optional<ConversationStats> statsOf(std::span<const MessageRecord> records, const std::string& speakers)
{
    if (records.empty())
        return std::nullopt;
    const Transcript::Stats counts = Transcript::stats(records);
    const Date first = records.front().date;
    const Date last = records.back().date;
    return ConversationStats{counts.messages, counts.reactions, counts.withAttachments, speakers,
                             std::min(first, last), std::max(first, last)};
}

}  // namespace

std::optional<std::string> AppModel::renderedPromptBody() const
{
    if (!selectedPrompt_)
        return std::nullopt;
    return selectedPrompt_->filledBody(selectedIsGroup_, fillInTopic_);
}

void AppModel::recompute()
{
    ++renderCount_;
    if (fullRecords().empty())
        return;
    // The page waits for its saved redactions; their load renders it.
    if (redactionsAwaitKey()) {
        setIsRenderingTranscript(true);
        return;
    }
    setExportBlocker(std::nullopt);
    const int generation = renderGeneration_ + 1;
    setRenderGeneration(generation);
    setIsRenderingTranscript(true);
    setScopeRenderInFlight(true);

    if (renderTask_)
        renderTask_->cancel();
    const Task task;
    renderTask_ = task;
    std::shared_ptr<const ScopeSnapshot> snapshot = scopeSnapshot(task.stop->get_token());
    inBackground(
        Pools::Priority::userInitiated, [snapshot] { return renderScope(*snapshot); },
        [this, generation, id = selectedID_, bounds = activeBounds()](Outcome<std::optional<ScopeRendered>> outcome) {
            // A cancelled render threw, a stopped one yielded nothing: neither publishes.
            if (outcome.value && *outcome.value)
                applyScopeRender(generation, id, std::move(**outcome.value), bounds);
        });
}

std::shared_ptr<AppModel::ScopeSnapshot> AppModel::scopeSnapshot(std::stop_token stop)
{
    if (!scopeMemo_)
        scopeMemo_ = std::make_shared<ScopeMemo>();
    return std::make_shared<ScopeSnapshot>(ScopeSnapshot{
        detections_,
        scopeRenderers_,
        scopeMemo_,
        {selectedNumber_, selectedGroup_, selectedSystemEvents_, selectedSkipped_, selectedNoteToSelf_},
        exportScope(),
        ConversationStats::speakersLabel(selectedTitle_),
        redactions_,
        std::move(stop),
    });
}

std::optional<int64_t> AppModel::measurePayload(ScopeSnapshot& snapshot, const DateRange& range,
                                                const std::optional<std::string>& body,
                                                std::shared_ptr<const ScopeRendered>* rendered)
{
    snapshot.scope.dateRange = Export::DateRange{range.lower, range.upper};
    // Afresh, not through the memo: the ranges tried on the way would push out the renders
    // the page goes back to.
    std::optional<ScopeRendered> measured = renderScopeAfresh(snapshot);
    if (!measured || snapshot.stop.stop_requested())
        return std::nullopt;
    // The payload as the payload render makes it: the prompt follows a transcript that is
    // not empty, after one blank line.
    size_t bytes = measured->text.size();
    if (!measured->text.empty() && body)
        bytes += 2 + body->size();
    if (rendered != nullptr) {
        // As the memo keeps it: the text once, in `shared`.
        measured->text.clear();
        *rendered = std::make_shared<const ScopeRendered>(std::move(*measured));
    }
    return tokenEstimate(static_cast<int64_t>(bytes));
}

void AppModel::keepScopeRender(const ScopeSnapshot& snapshot, std::shared_ptr<const ScopeRendered> rendered,
                               const std::optional<DateRange>& over)
{
    ScopeMemo::Key key{snapshot.facts, snapshot.scope, snapshot.speakers, snapshot.redactions};
    if (over)
        key.scope.dateRange = Export::DateRange{over->lower, over->upper};
    snapshot.memo->keep(std::move(key), std::move(rendered));
}

std::optional<AppModel::ScopeRendered> AppModel::renderScope(const ScopeSnapshot& snapshot)
{
    ScopeMemo::Key key{snapshot.facts, snapshot.scope, snapshot.speakers, snapshot.redactions};
    if (const std::shared_ptr<const ScopeRendered> known = snapshot.memo->find(key)) {
        ScopeRendered again = *known;
        again.text = *known->shared;
        return again;
    }
    std::optional<ScopeRendered> rendered = renderScopeAfresh(snapshot);
    if (rendered && !snapshot.stop.stop_requested()) {
        // The memo's entry shares the text instead of holding a copy of its own.
        std::string text = std::move(rendered->text);
        auto kept = std::make_shared<const ScopeRendered>(*rendered);
        rendered->text = std::move(text);
        keepScopeRender(snapshot, std::move(kept));
    }
    return rendered;
}

std::optional<AppModel::ScopeRendered> AppModel::renderScopeAfresh(const ScopeSnapshot& snapshot)
{
    const Export::Scope& scope = snapshot.scope;
    const ScopeRendererSlot::Facts& facts = snapshot.facts;
    std::vector<MessageRecord> kept;
    const std::span<const MessageRecord> inScope = Export::unredactedRecordsView(snapshot.detections->records(), scope, kept);
    const std::vector<Transcript::SystemEvent> events = eventsShown(facts.events, scope);

    ScopeRendered rendered;
    // When no removal or flag category touches a name, the transcript can be written
    // straight from the records with the cached detections, which a change of range reuses.
    if (!inScope.empty() && ScopeRender::namesAreUnchanged(inScope, facts.number, scope, facts.group, events)) {
        std::optional<std::vector<DetectedSecret>> flagged = snapshot.detections->detected(scope);
        if (!flagged || snapshot.stop.stop_requested())
            return std::nullopt;
        const RedactionSet effective = Export::effectiveRedactions(snapshot.redactions, inScope, scope);
        Transcript::TextArguments arguments;
        arguments.records = inScope;
        arguments.number = facts.number;
        arguments.trim = scope.trim;
        arguments.redactions = &effective;
        arguments.detected = *flagged;
        arguments.anonymize = scope.anonymizeSpeakers;
        arguments.group = facts.group;
        arguments.systemEvents = events;
        arguments.knownNames = &scope.knownNames;
        arguments.noteToSelf = facts.noteToSelf;
        arguments.pieces = std::max<size_t>(1, inScope.size() / Transcript::messagesPerPiece);
        arguments.threads = 0;
        auto result = std::make_shared<const Transcript::RenderResult>(Transcript::compactText(arguments));
        rendered.text = Transcript::utf8Text(result->text(), Transcript::utf8PieceUnits, 0);
        rendered.result = std::move(result);
        rendered.detected = std::move(*flagged);
        rendered.messageCount = static_cast<int64_t>(inScope.size());
        // The shared copy of the text is made beside the counts.
        runTasks(2, 0, [&](size_t task) {
            if (task == 0) {
                rendered.shared = std::make_shared<const std::string>(rendered.text);
                return;
            }
            for (const SkippedMessage& skipped : facts.skipped)
                if (!scope.dateRange || (skipped.date && scope.dateRange->contains(*skipped.date)))
                    rendered.skipped.push_back(skipped);
            rendered.stats = statsOf(inScope, snapshot.speakers);
        });
        return rendered;
    }

    const std::shared_ptr<Export::ScopeRenderer> renderer = snapshot.renderers->renderer(facts);
    Export::Rendered full = renderer->render({Export::Format::txt}, scope, snapshot.redactions, true,
                                             TaskProbe{snapshot.stop});
    rendered.text = full.txt.value_or(std::string());
    rendered.shared = std::make_shared<const std::string>(rendered.text);
    if (full.result)
        rendered.result = std::make_shared<const Transcript::RenderResult>(std::move(*full.result));
    rendered.detected = std::move(full.detected);
    rendered.messageCount = full.messageCount;
    rendered.skipped = std::move(full.skipped);
    rendered.stats = statsOf(full.unredactedRecords, snapshot.speakers);
    return rendered;
}

void AppModel::applyScopeRender(int generation, const std::optional<std::string>& id, ScopeRendered rendered,
                                std::optional<DateRange> bounds)
{
    if (selectedID_ != id || renderGeneration_ != generation)
        return;
    renderedBounds_ = bounds;
    renderedText_ = std::move(rendered.shared);
    setRenderedResult(std::move(rendered.result));
    setSkippedInRange(std::move(rendered.skipped));
    setRenderedTranscript(std::move(rendered.text));
    setDetectedSecrets(std::move(rendered.detected));
    if (showsPreviousPage_)
        setStagedStats(std::move(rendered.stats));
    else
        setStats(std::move(rendered.stats));
    setLastMessageCount(rendered.messageCount);
    setArmedUnredact(std::nullopt);
    setScopeRenderInFlight(false);
    startPayloadRender();
}

void AppModel::startPayloadRender()
{
    ++payloadRenderCount_;
    setIsRenderingTranscript(true);
    setRenderEpoch(renderEpoch_ + 1);
    const int generation = payloadGeneration_ + 1;
    setPayloadGeneration(generation);

    // The render's shared text, unless the transcript was set another way since.
    std::shared_ptr<const std::string> transcript = renderedText_;
    if (!transcript || *transcript != renderedTranscript_) {
        transcript = std::make_shared<const std::string>(renderedTranscript_);
        renderedText_ = transcript;
    }
    inBackground(
        Pools::Priority::userInitiated,
        [id = selectedID_, transcript = std::move(transcript), body = renderedPromptBody(), result = renderedResult_,
         memo = scopeMemo_]() {
            const bool memoized = memo && result;
            if (memoized)
                if (const std::optional<ScopeMemo::Payload> known = memo->findPayload(result, transcript, body))
                    return RenderOutput{*known->text, known->tokens, known->colored};
            RenderOutput output;
            // An empty transcript has nothing for a prompt to be about.
            const bool withPrompt = !transcript->empty() && body;
            std::shared_ptr<const std::string> kept;
            U16String units;
            // The payload's own text and the memo's are made beside the UTF-16 text to colour.
            runTasks(2, 0, [&](size_t task) {
                if (task == 0) {
                    if (withPrompt) {
                        output.payload.reserve(transcript->size() + 2 + body->size());
                        output.payload.append(*transcript).append("\n\n").append(*body);
                        if (memoized)
                            kept = std::make_shared<const std::string>(output.payload);
                    } else {
                        output.payload = *transcript;
                        kept = transcript;
                    }
                    return;
                }
                // The render holds the transcript in UTF-16 already: only the prompt is
                // converted.
                if (!result || transcript->empty())
                    return;
                const U16String prompt = withPrompt ? toUtf16(*body) : U16String();
                units.reserve(result->text().size() + 2 + prompt.size());
                units.append(result->text());
                if (withPrompt)
                    units.append(u"\n\n").append(prompt);
            });
            output.tokens = tokenEstimate(static_cast<int64_t>(output.payload.size()));
            if (!output.payload.empty()) {
                if (!result)
                    units = toUtf16(output.payload);
                const size_t pieces = std::max<size_t>(1, units.size() / unitsPerColoredPiece);
                output.colored = colorPayload(std::move(units), result, id, pieces, 0);
            }
            if (memoized)
                memo->keepPayload({result, transcript, body, std::move(kept), output.tokens, output.colored});
            return output;
        },
        [this, generation, id = selectedID_, messageCount = lastMessageCount_](Outcome<RenderOutput> outcome) {
            if (outcome.value)
                publishPayload(generation, id, std::move(*outcome.value), messageCount);
        });
}

void AppModel::publishPayload(int gen, const std::optional<std::string>& id, RenderOutput output, int64_t messageCount)
{
    if (selectedID_ != id || payloadGeneration_ != gen)
        return;
    // An empty intermediate result never replaces the page while the scope renders again.
    if (output.payload.empty() && scopeRenderInFlight_)
        return;
    const bool empty = output.payload.empty();
    setPayloadText(std::move(output.payload));
    FitInputs fit;
    fit.target = target_;
    fit.plan = plan_;
    meterFor_ = FitFor{target_.id, plan_, renderedBounds_};
    setMeter(fit.measure(output.tokens, messageCount));
    if (showsPreviousPage_) {
        setShowsPreviousPage(false);
        setConversationSpan(recordsSpan_);
        setTimeline(stagedTimeline_);
        setStats(stagedStats_);
        setPageTitle(selectedTitle_);
        setStagedTimeline(std::nullopt);
        setStagedStats(std::nullopt);
    }
    setColoredTranscript(std::move(output.colored));
    setDetail(PageDetail::of(empty ? PageDetail::Kind::empty : PageDetail::Kind::loaded));
    if (!scopeRenderInFlight_)
        setIsRenderingTranscript(false);
    // What waits for the page looks again once this publication is over; a pending topic
    // refresh publishes again, and an output waits for that payload.
    noteSettleChange();
}

void AppModel::schedulePayloadRefresh()
{
    if (fillInDebounce_)
        fillInDebounce_->cancel();
    Task task;
    task.timer = scheduler_.schedule(std::chrono::milliseconds(250), [this, self = QPointer<AppModel>(this), task] {
        if (!self || task.isCancelled())
            return;
        fillInDebounce_.reset();
        if (!fullRecords().empty())
            startPayloadRender();
    });
    fillInDebounce_ = task;
}

}  // namespace ostrel
