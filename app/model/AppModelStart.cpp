#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/model/DatabaseAccess.h"
#include "app/model/WriterAtWork.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/ChatDBFileMark.h"
#include "ostrelkit/messagesdb/ChatDatabaseFileError.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace ostrel {
namespace {

// A load that failed, with the database file as it was marked before the load and as it is
// after the failure: a file that changed meanwhile is still being written.
struct LoadFailure {
    std::exception_ptr error;
    ChatDBFileMark before;
    ChatDBFileMark after;

    // A copy shows as another file at the path, the file cut shorter, or one shorter than
    // its header says (or empty), as a copy leaves it until it ends. The program that writes
    // the database changes it too, in place, as its checkpoints copy its log there: a file
    // that only grew or changed inside is no copy, and a read that the writer kept out is
    // its own failure. A pipe, a folder or a device in the database's place (or a
    // companion's) is no copy under way, whatever its marks: the error says what it is.
    bool whileWritten() const
    {
        if (notAFile() || (keptOutByTheWriter(error) && !after.departsFrom(before)))
            return false;
        return after.departsFrom(before) || after.partlyWritten();
    }

    bool notAFile() const
    {
        try {
            std::rethrow_exception(error);
        } catch (const ChatDatabaseFileError& file) {
            return file.reason() != ChatDatabaseFileError::Reason::empty;
        } catch (...) {
            return false;
        }
    }
};

bool showsFailure(const ModelPhase& phase)
{
    return phase.is(ModelPhase::Kind::failed) || phase.is(ModelPhase::Kind::unsupported);
}

// The screen for a load's error: the schema's problems, or the error's own sentence.
ModelPhase failedPhase(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnsupportedSchemaError& unsupported) {
        return ModelPhase::unsupported(unsupported.problems());
    } catch (const std::exception& failure) {
        return ModelPhase::failed(failure.what());
    } catch (...) {
        return ModelPhase::failed("The Messages database could not be loaded.");
    }
}

}  // namespace

ConversationLoader::Source AppModel::loaderSource() const
{
    ConversationLoader::Source source;
    source.database = chatDB_;
    source.contactsFile = contactsFile();
    // The list is built with the names at hand: the desktop's address book is asked beside
    // the load and never on its path (askAddressBook).
    source.addressBook = AddressBook::none();
    source.region = region_;
    source.probe = probe_;
    source.environment = environment_;
    return source;
}

std::shared_ptr<const AppModel::ListInputs> AppModel::listInputs(std::shared_ptr<ChatDatabase> db) const
{
    return std::make_shared<const ListInputs>(ListInputs{std::move(db), stitch(), contacts_, people_});
}

AppModel::ListInputs::Listed AppModel::ListInputs::list() const
{
    auto reading = std::make_shared<const Conversations::ListReading>(Conversations::read(*db));
    std::vector<Conversation> conversations =
        Conversations::list(*reading, contacts, people.contactIDs, people.ownerIdentifiers, stitch, people.region);
    return {std::move(conversations), std::move(reading)};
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
    if (failedFileTask_) {
        failedFileTask_->cancel();
        failedFileTask_.reset();
    }
    endReplacementWait();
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
        [stitchChoice = stitch(), given = loaderSource(), book = answeredBook(), readBounds = dateBounds_] {
            // The address book's last answer, if it has given one, names the list at once.
            ConversationLoader::Source source = given;
            source.addressBook = *book;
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
            std::optional<ConversationLoader::Result> result;
            try {
                result.emplace(ConversationLoader::load(stitchChoice, source));
            } catch (...) {
                throw LoadFailure{std::current_exception(), file, ChatDBFileMark::readAt(source.database)};
            }
            if (beside.joinable())
                beside.join();
            return Loaded{file, std::move(*result), bounds};
        },
        [this, answerAtLoad = addressBookAnswer_, done = std::move(done)](Outcome<Loaded> outcome) mutable {
            if (!outcome.value) {
                std::exception_ptr error = outcome.error;
                std::optional<LoadFailure> failure;
                try {
                    std::rethrow_exception(error);
                } catch (const LoadFailure& found) {
                    failure = found;
                    error = found.error;
                } catch (...) {
                }
                const ModelPhase failed = failedPhase(error);
                if (failure && failure->whileWritten() && copyLooks_ < copyLooksTolerated) {
                    // What SQLite makes of a file half copied says nothing about the file
                    // the copy leaves.
                    ++copyLooks_;
                    setPhase(ModelPhase::failed(std::string(copyUnderWay)));
                } else {
                    setPhase(failed);
                }
                if (failure && keptOutByTheWriter(error) && !failure->whileWritten())
                    tryAgainAfterTheWriter();
                else if (failure)
                    watchFailedFile(failure->after, failure->after, failed);
                done();
                return;
            }
            copyLooks_ = 0;
            loadedFile_ = outcome.value->file;
            ConversationLoader::Result& result = outcome.value->result;
            setDb(std::move(result.db));
            setResolvedLabels(std::move(result.resolvedLabels));
            setContactsGranted(result.contactsGranted);
            setConversations(std::move(result.conversations));
            setAvatars(std::move(result.avatars));
            setContacts(std::move(result.contacts));
            setPeople(std::move(result.people));
            listReading_ = std::move(result.listReading);
            // The book answered while the list was loading without its names.
            if (addressBookAnswer_ != answerAtLoad)
                takeAddressBookNames([] {});
            askAddressBook();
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

void AppModel::tryAgainAfterTheWriter()
{
    if (failedFileTask_)
        failedFileTask_->cancel();
    Task task;
    task.timer = scheduler_.schedule(failedFileRecheck, [this, self = QPointer<AppModel>(this), task] {
        if (!self || task.isCancelled() || !showsFailure(phase_))
            return;
        start();
    });
    failedFileTask_ = task;
}

void AppModel::watchFailedFile(ChatDBFileMark last, ChatDBFileMark failedOn, ModelPhase failed)
{
    if (failedFileTask_)
        failedFileTask_->cancel();
    Task task;
    task.timer = scheduler_.schedule(failedFileRecheck, [this, self = QPointer<AppModel>(this), task, last,
                                                         failedOn = std::move(failedOn), failed = std::move(failed)] {
        if (!self || task.isCancelled() || !showsFailure(phase_))
            return;
        inBackground(
            Pools::Priority::utility, [path = chatDB_] { return ChatDBFileMark::readAt(path); },
            [this, task, last, failedOn, failed](Outcome<ChatDBFileMark> read) {
                if (task.isCancelled() || !showsFailure(phase_))
                    return;
                const ChatDBFileMark now = read.value.value_or(ChatDBFileMark{});
                const bool sayingCopy = phase_ == ModelPhase::failed(std::string(copyUnderWay));
                // A copy shows as another file at the path since the last look, one cut
                // shorter, or one being written short of its header's length; a whole file
                // that only changed inside is the writer's doing.
                const bool beingCopied =
                    now.readable && (now.departsFrom(last) || (now != last && (now.partlyWritten() || last.partlyWritten())));
                if (now != failedOn && !beingCopied) {
                    // Not the file that failed, and no copy under way: the file a copy left,
                    // one put in the failed one's place or the one its writer went on with is
                    // loaded afresh.
                    start();
                    return;
                }
                // Being copied, or a file short of its header that stays so: the copy is
                // said to be under way for a while, and then the load's own error.
                if (beingCopied || sayingCopy) {
                    if (copyLooks_ < copyLooksTolerated) {
                        ++copyLooks_;
                        setPhase(ModelPhase::failed(std::string(copyUnderWay)));
                    } else {
                        setPhase(failed);
                    }
                }
                watchFailedFile(now, failedOn, failed);
            });
    });
    failedFileTask_ = task;
}

}  // namespace ostrel
