#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/model/DatabaseAccess.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

#include <system_error>
#include <thread>

namespace ostrel {

ConversationLoader::Source AppModel::loaderSource() const
{
    ConversationLoader::Source source;
    source.database = chatDB_;
    source.contactsFile = contactsFile_;
    source.region = region_;
    source.probe = probe_;
    source.environment = environment_;
    return source;
}

std::shared_ptr<const AppModel::ListInputs> AppModel::listInputs(std::shared_ptr<ChatDatabase> db) const
{
    return std::make_shared<const ListInputs>(ListInputs{std::move(db), stitch(), contacts_, people_});
}

std::vector<Conversation> AppModel::ListInputs::list() const
{
    return Conversations::list(*db, true, contacts, people.contactIDs, people.ownerIdentifiers, stitch, people.region);
}

GroupStitch AppModel::stitch() const
{
    return mergeChangedMembership_ ? GroupStitch::fuzzy : GroupStitch::exact;
}

void AppModel::start(std::function<void()> done)
{
    if (isStarting_) {
        if (done)
            done();
        return;
    }
    setIsStarting(true);
    setPhase(ModelPhase::checking());
    clearSelection();
    switch (probe_(chatDB_)) {
    case MessagesAccess::AccessProbe::ok:
        loadConversations([this, done] { finishStart(done); });
        return;
    case MessagesAccess::AccessProbe::noDatabase:
        setPhase(ModelPhase::of(ModelPhase::Kind::noDatabase));
        break;
    case MessagesAccess::AccessProbe::denied:
        access_->setNeeded(true);
        setPhase(ModelPhase::of(ModelPhase::Kind::needsAccess));
        break;
    }
    finishStart(done);
}

void AppModel::finishStart(const std::function<void()>& done)
{
    setIsStarting(false);
    if (restartAfterStart_) {
        // The group-merge choice changed while this start loaded with the old one.
        restartAfterStart_ = false;
        start(done);
        return;
    }
    if (done)
        done();
}

void AppModel::loadConversations(std::function<void()> done)
{
    setPhase(ModelPhase::of(ModelPhase::Kind::loadingConversations));
    setContentIndex(std::make_shared<const ContentIndex>());
    struct Loaded {
        ChatDBFileMark file;
        ConversationLoader::Result result;
        std::optional<ChatDatabase::DateBounds> bounds;  // none: not read beside the load
    };
    inBackground(
        Pools::Priority::userInitiated,
        [stitchChoice = stitch(), source = loaderSource(), readBounds = dateBounds_] {
            // Marked before it is opened: a file swapped in between is seen as a change later.
            ChatDBFileMark file = ChatDBFileMark::readAt(source.database);
            // The date bounds scan every message row. They don't depend on the list, so they
            // are read on a connection and a thread of their own while the list loads; when
            // that fails they are read on the loaded connection afterwards, as a refresh does.
            std::optional<ChatDatabase::DateBounds> bounds;
            std::jthread beside;
            try {
                beside = std::jthread([&bounds, &readBounds, &source] {
                    try {
                        bounds = readBounds(source.database);
                    } catch (...) {
                        bounds.reset();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to spare: the bounds are read after the load.
            }
            ConversationLoader::Result result = ConversationLoader::load(stitchChoice, source);
            if (beside.joinable())
                beside.join();
            return Loaded{file, std::move(result), bounds};
        },
        [this, done = std::move(done)](Outcome<Loaded> outcome) mutable {
            if (!outcome.value) {
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const UnsupportedSchemaError& error) {
                    setPhase(ModelPhase::unsupported(error.problems()));
                } catch (const std::exception& error) {
                    setPhase(ModelPhase::failed(error.what()));
                } catch (...) {
                    setPhase(ModelPhase::failed("The Messages database could not be loaded."));
                }
                done();
                return;
            }
            loadedFile_ = outcome.value->file;
            ConversationLoader::Result& result = outcome.value->result;
            setDb(std::move(result.db));
            setResolvedLabels(std::move(result.resolvedLabels));
            setContactsGranted(result.contactsGranted);
            setConversations(std::move(result.conversations));
            setAvatars(std::move(result.avatars));
            setContacts(std::move(result.contacts));
            setPeople(std::move(result.people));
            afterLoad(outcome.value->bounds, std::move(done));
        });
}

void AppModel::afterLoad(std::optional<ChatDatabase::DateBounds> bounds, std::function<void()> done)
{
    inBackground(
        Pools::Priority::userInitiated,
        [db = db_]() -> std::optional<ChatDatabase::ChangeToken> {
            try {
                return db->changeToken();
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, bounds, done = std::move(done)](Outcome<std::optional<ChatDatabase::ChangeToken>> token) mutable {
            setLastChange(token.value ? *token.value : std::nullopt);
            setHasNewActivity(false);
            judgeCompleteness(bounds, [this, done = std::move(done)] {
                if (conversations_.empty()) {
                    resolveEmptyState(done);
                    return;
                }
                // The phase is ready before the selection is made, and the selection is
                // made before the index build starts.
                setPhase(ModelPhase::of(ModelPhase::Kind::ready));
                openLastPlace();
                buildContentIndex();
                done();
            });
        });
}

void AppModel::judgeCompleteness(std::function<void()> done)
{
    judgeCompleteness(std::nullopt, std::move(done));
}

void AppModel::judgeCompleteness(std::optional<ChatDatabase::DateBounds> known, std::function<void()> done)
{
    const auto judge = [this](const ChatDatabase::DateBounds& found) {
        setListCompleteness(
            Completeness::judge(conversations_.size(), found.oldest, found.newest, scheduler_.currentDate()));
    };
    if (known) {
        judge(*known);
        done();
        return;
    }
    inBackground(
        Pools::Priority::userInitiated,
        [db = db_]() -> ChatDatabase::DateBounds {
            try {
                return db->messageDateBounds();
            } catch (...) {
                return {};
            }
        },
        [judge, done = std::move(done)](Outcome<ChatDatabase::DateBounds> bounds) {
            judge(bounds.value.value_or(ChatDatabase::DateBounds{}));
            done();
        });
}

void AppModel::openLastPlace()
{
    if (const std::optional<LastPlace> place = lastPlace_.restore(conversations_)) {
        setPreset(place->preset);
        assignCustomRange(place->customRange);
        setScopeToKeep(place->conversation);
        select(place->conversation);
        return;
    }
    select(conversations_.empty() ? std::nullopt : std::optional<std::string>(conversations_.front().id));
}

void AppModel::clearSelection()
{
    detailFor_.reset();
    setSelectedID(std::nullopt);
    if (fillInDebounce_)
        fillInDebounce_->cancel();
    setShowsPreviousPage(false);
    setDetail(PageDetail{});
    setMeter(std::nullopt);
    setStats(std::nullopt);
    setFullRecords({});
    setSelectedSystemEvents({});
    setSelectedSkipped({});
    setSelectedNoteToSelf(false);
    setSelectedKnownNames({});
    setSkippedInRange({});
    setSelectedIsGroup(false);
    setConversationSpan(std::nullopt);
    setRecordsSpan(std::nullopt);
    setSelectedTitle({});
    setPageTitle({});
    setSelectedNumber({});
    setRenderedTranscript({});
    setRenderedResult(nullptr);
    setPayloadText({});
    setColoredTranscript(nullptr);
    setIsRenderingTranscript(false);
    setScopeRenderInFlight(false);
    setLastMessageCount(0);
    setRedactions(RedactionSet());
    setSelectedMessages(nullptr);
    setRedactionNotice(std::nullopt);
    removeUndoActions();
    setDetectedSecrets({});
    setArmedUnredact(std::nullopt);
    setPendingExport(std::nullopt);
    setScrollTarget(std::nullopt);
    setPendingFind(std::nullopt);
}

}  // namespace ostrel
