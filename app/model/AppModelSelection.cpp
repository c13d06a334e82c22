#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/fit/DetectionCache.h"
#include "ostrelkit/transcript/Export.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <future>

namespace ostrel {

std::optional<Conversation> AppModel::selectedConversation() const
{
    if (!selectedID_)
        return std::nullopt;
    for (const Conversation& conversation : conversations_)
        if (conversation.id == *selectedID_)
            return conversation;
    return std::nullopt;
}

void AppModel::select(const std::optional<std::string>& id, const std::optional<std::string>& seedFind,
                      bool seedKeepsKeyboard)
{
    if (scopeToKeep_ != id)
        setScopeToKeep(std::nullopt);
    // A row reached and not opened yet is passed over by this selection.
    setHeldSelection(std::nullopt);
    extractToken_->cancel();
    setExtractToken(std::make_shared<ExtractToken>());
    const bool changed = id != selectedID_;
    const bool borrowed = quickCopyReturn_.has_value();
    if (changed && !borrowed && !scopeToKeep_)
        removeUndoActions();
    setShowsPreviousPage(id.has_value() && detail_.is(PageDetail::Kind::loaded) && coloredTranscript_ != nullptr);
    // Until this selection's read ends, the page still tells of the one before.
    detailFor_.reset();
    setSelectedID(id);
    if (changed && !borrowed) {
        // The scope this opening will give the conversation: the kept one, or everything.
        if (scopeToKeep_ == id)
            lastPlace_.save(id, preset_, customRange_);
        else
            lastPlace_.save(id, DatePreset::all, std::nullopt);
    }
    if (fillInDebounce_)
        fillInDebounce_->cancel();

    setFullRecords({});
    setRecordsSpan(std::nullopt);
    setStagedTimeline(std::nullopt);
    setStagedStats(std::nullopt);
    setSelectedGroup(std::nullopt);
    setSelectedSystemEvents({});
    setSelectedSkipped({});
    setSkippedInRange({});
    setRenderedTranscript({});
    setRenderedResult(nullptr);
    setPayloadText({});
    setScopeRenderInFlight(false);
    setLastMessageCount(0);
    setSelectionOutputRange(std::nullopt);
    setSelectionSource(nullptr);

    if (showsPreviousPage_)
        setIsRenderingTranscript(true);
    else
        clearPage();
    if (changed) {
        setRedactions(RedactionSet());
        // Held until the setter has let go, so that the pool, not this thread, frees it.
        std::shared_ptr<const RedactionStore::Messages> shown = selectedMessages_;
        setSelectedMessages(nullptr);
        discard(std::move(shown));
        setRedactionNotice(std::nullopt);
    }
    setDetectedSecrets({});
    setArmedUnredact(std::nullopt);
    setPendingExport(std::nullopt);
    setScrollTarget(std::nullopt);
    // Known before the pending find is told, which its readers act on at once.
    pendingFindKeepsKeyboard_ = seedKeepsKeyboard;
    setPendingFind(seedFind && !seedFind->empty() ? seedFind : std::nullopt);

    if (id) {
        const auto found = std::find_if(conversations_.begin(), conversations_.end(),
                                        [&](const Conversation& conversation) { return conversation.id == *id; });
        if (found != conversations_.end()) {
            // The read starts after select returns, as a task of the main thread.
            pools_.post(this, [this, conversation = *found, token = extractToken_] {
                extractSelection(conversation, true, token);
            });
            return;
        }
    }
    // No such conversation: the page has its answer for this selection, nothing to show.
    detailFor_ = id;
    clearPage();
    setDetail(PageDetail{});
}

void AppModel::clearPage()
{
    setShowsPreviousPage(false);
    setMeter(std::nullopt);
    setStats(std::nullopt);
    setSelectedIsGroup(false);
    setConversationSpan(std::nullopt);
    setTimeline(std::nullopt);
    setStagedTimeline(std::nullopt);
    setStagedStats(std::nullopt);
    setPageTitle({});
    setColoredTranscript(nullptr);
    setIsRenderingTranscript(false);
}

void AppModel::extractSelection(const Conversation& conversation, bool resetScope, std::shared_ptr<ExtractToken> token,
                                std::function<void()> done)
{
    // The page may have come to rest without a change of what it shows (an empty conversation
    // after another): what waits for it looks again.
    const auto finish = [this, done] {
        noteSettleChange();
        if (done)
            done();
    };
    if (!db_) {
        detailFor_ = conversation.id;
        // The previous page kept on screen for this read goes with its spinner.
        clearPage();
        setDetail(PageDetail::failed("No database open."));
        finish();
        return;
    }
    if (resetScope && !showsPreviousPage_)
        setDetail(PageDetail::of(PageDetail::Kind::loading));
    if (!token)
        token = extractToken_;

    struct Opened {
        ConversationReader::Read read;  // its records moved into `records`
        SharedRecords records;
        ConversationTimeline timeline;
        std::shared_ptr<const RedactionStore::Messages> messages;
        // The detection cache over the same list, made here rather than on the main thread,
        // and whether the records equal those `shown` held.
        std::shared_ptr<DetectionCache> detections;
        bool sameAsShown = false;
    };
    inBackground(
        Pools::Priority::userInitiated,
        [db = db_, labels = resolvedLabels_, conversation, token, shown = detections_] {
            ConversationReader::Read read = ConversationReader{*db, labels}.read(conversation, true, token.get());
            token->check();
            // One list for the page, the cache, the redaction index and the renderers.
            SharedRecords records = std::make_shared<const std::vector<MessageRecord>>(std::move(read.records));
            read.records.clear();
            // The redaction index takes a long pass over a large conversation: made beside
            // the timeline and the comparison. The future ends before `records` goes.
            auto messages = std::async(std::launch::async, [&records] {
                return std::make_shared<const RedactionStore::Messages>(records);
            });
            UErrorCode status = U_ZERO_ERROR;
            const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
            ConversationTimeline timeline =
                U_SUCCESS(status) ? ConversationTimeline(*records, *calendar) : ConversationTimeline();
            const bool same = shown->records() == *records;
            std::shared_ptr<const RedactionStore::Messages> index = messages.get();
            auto cache = std::make_shared<DetectionCache>(records);
            return Opened{std::move(read), records, std::move(timeline), std::move(index), std::move(cache), same};
        },
        [this, conversation, resetScope, finish, shown = std::weak_ptr<DetectionCache>(detections_)](
            Outcome<Opened> outcome) {
            if (!outcome.value) {
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const ExtractionCancelled&) {
                } catch (const std::exception& error) {
                    if (selectedID_ == conversation.id && resetScope) {
                        detailFor_ = conversation.id;
                        clearPage();
                        setDetail(PageDetail::failed(error.what()));
                    }
                } catch (...) {
                }
                finish();
                return;
            }
            if (selectedID_ != conversation.id) {
                // A superseded read: its records are freed on a pool, not here.
                discard(std::move(*outcome.value));
                finish();
                return;
            }
            detailFor_ = conversation.id;
            Opened& opened = *outcome.value;
            if (opened.records->empty()) {
                clearPage();
                setDetail(PageDetail::of(PageDetail::Kind::empty));
                finish();
                return;
            }
            const Date first = opened.records->front().date;
            const Date last = opened.records->back().date;
            // The comparison made off the main thread holds while the records shown are still
            // the ones it compared with.
            setFullRecords(std::move(opened.records), std::move(opened.detections),
                           shown.lock() == detections_ ? std::optional<bool>(opened.sameAsShown) : std::nullopt);
            installRedactions(opened.messages);
            setSelectedSystemEvents(std::move(opened.read.events));
            setSelectedSkipped(std::move(opened.read.skipped));
            setRecordsSpan(DateRange{std::min(first, last), std::max(first, last)});
            if (conversation.isGroup)
                setSelectedTitle(ConversationLoader::composedGroupName(conversation));
            else if (conversation.isContact)
                setSelectedTitle(conversation.displayName);
            else
                setSelectedTitle(ConversationLoader::prettyNumber(conversation.displayName));
            if (!showsPreviousPage_) {
                setConversationSpan(recordsSpan_);
                setTimeline(std::move(opened.timeline));
                setPageTitle(selectedTitle_);
            } else
                setStagedTimeline(std::move(opened.timeline));
            selectSource(conversation);
            if (resetScope) {
                if (!scopeToKeep_ || *scopeToKeep_ != conversation.id) {
                    // A preset chosen in Quick Copy carries over; a custom range does not.
                    if (!quickCopyReturn_ || preset_ == DatePreset::custom) {
                        setPreset(DatePreset::all);
                        assignCustomRange(std::nullopt);
                    }
                } else
                    setScopeToKeep(std::nullopt);
                recompute();
                applyIntentPromptIfNeeded();
            } else
                recompute();
            finish();
        });
}

void AppModel::selectSource(const Conversation& conversation)
{
    setSelectedNumber(conversation.primaryIdentifier);
    setSelectedGroup(Export::groupRenderInfo(conversation));
    setSelectedIsGroup(conversation.isGroup);
    setSelectedNoteToSelf(conversation.isNoteToSelf);
    setSelectedKnownNames(Export::knownNames(conversation, resolvedLabels_, people_.ownerNames()));
}

}  // namespace ostrel
