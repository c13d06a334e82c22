#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/ChatDatabaseReplacedError.h"
#include "ostrelkit/sqlite/SqliteError.h"

namespace ostrel {
namespace {

// Whether a failed read found another database at the path than the one loaded.
bool replacedBy(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ChatDatabaseReplacedError&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

void AppModel::refreshList(std::function<void()> done)
{
    refreshList(false, std::move(done));
}

void AppModel::refreshList(bool rereadContacts, std::function<void()> done)
{
    refreshListReporting(rereadContacts, [done](bool) {
        if (done)
            done();
    });
}

void AppModel::refreshListReporting(bool rereadContacts, std::function<void(bool listRead)> done)
{
    const auto finish = [done] {
        if (done)
            done(false);
    };
    const auto finishRead = [done] {
        if (done)
            done(true);
    };
    if (!db_ || !phase_.is(ModelPhase::Kind::ready)) {
        finish();
        return;
    }
    // Cards added or changed since the last answer come in when the book answers; the
    // refresh goes on without it.
    askAddressBook();
    adoptContactsGrant(rereadContacts, [this, finish, finishRead, db = db_](bool granted) {
        auto kept = listInputs(db);
        inBackground(
            Pools::Priority::userInitiated,
            [kept] {
                return kept->list();
            },
            [this, finish, finishRead, granted, db, kept](Outcome<ListInputs::Listed> list) {
                if (!list.value) {
                    // The list on screen names chats of a database that is gone: it is
                    // loaded afresh, as at start (which leaves the ready phase at once). Any
                    // other failure leaves the list as it is.
                    if (replacedBy(list.error) && db == db_ && phase_.is(ModelPhase::Kind::ready))
                        start();
                    finish();
                    return;
                }
                const std::optional<Conversation> previous = selectedConversation();
                setConversations(std::move(list.value->conversations));
                listReading_ = std::move(list.value->reading);
                followOpenConversation(previous);
                // Names that came in while the list was read are built into it again.
                if (kept->contacts != contacts_ || !(kept->people == people_))
                    relist();
                const auto rest = [this, finish = finishRead, db] {
                    judgeCompleteness([this, finish, db] {
                        const std::optional<ChatDatabase::ChangeToken> before = lastChange_;
                        inBackground(
                            Pools::Priority::userInitiated,
                            [db, before] {
                                try {
                                    return std::optional<ChatDatabase::ChangeToken>(db->changeToken());
                                } catch (...) {
                                    return before;
                                }
                            },
                            [this, finish](Outcome<std::optional<ChatDatabase::ChangeToken>> token) {
                                setLastChange(token.value ? *token.value : std::nullopt);
                                setHasNewActivity(false);
                                finish();
                            });
                    });
                };
                if (granted && selectedID_ && previous && *selectedID_ == previous->id)
                    refreshOpenThread(rest);
                else
                    rest();
            });
    });
}

void AppModel::followOpenConversation(const std::optional<Conversation>& previous)
{
    if (!selectedID_)
        return;
    const std::optional<std::string> next = followSelection(*selectedID_, previous, conversations_);
    if (next == selectedID_)
        return;
    removeUndoActions();
    if (next)
        setScopeToKeep(next);
    select(next);
}

std::optional<std::string> AppModel::followSelection(const std::string& id, const std::optional<Conversation>& previous,
                                                     const std::vector<Conversation>& conversations)
{
    for (const Conversation& conversation : conversations)
        if (conversation.id == id)
            return id;
    if (!previous)
        return std::nullopt;
    for (const Conversation& conversation : conversations)
        for (const int64_t chat : conversation.chatIDs)
            if (previous->chatIDs.contains(chat))
                return conversation.id;
    return std::nullopt;
}

void AppModel::refreshOpenThread(std::function<void()> done)
{
    const std::optional<Conversation> open = selectedConversation();
    if (!db_ || !open) {
        if (done)
            done();
        return;
    }
    extractSelection(*open, false, nullptr, std::move(done));
}

void AppModel::refreshAll(std::function<void()> done)
{
    setIsRefreshing(true);
    refreshListReporting(false, [this, done](bool listRead) {
        const auto finish = [this, done] {
            setIsRefreshing(false);
            if (done)
                done();
        };
        if (!listRead) {
            // The page is not read from a state of the database the list does not show.
            if (db_ && phase_.is(ModelPhase::Kind::ready))
                showExportNotice(std::string(listNotRefreshed));
            finish();
            return;
        }
        refreshOpenThread([this, finish] {
            buildContentIndex();
            finish();
        });
    });
}

void AppModel::startActivityPolling()
{
    stopActivityPolling();
    Task task;
    activityPollTask_ = task;
    scheduleNextPoll(task);
}

void AppModel::stopActivityPolling()
{
    if (activityPollTask_)
        activityPollTask_->cancel();
    activityPollTask_.reset();
}

void AppModel::scheduleNextPoll(Task task)
{
    task.timer = scheduler_.schedule(pollInterval, [this, self = QPointer<AppModel>(this), task] {
        if (!self || task.isCancelled())
            return;
        pollActivityOnce([this, self, task] {
            if (self && !task.isCancelled())
                scheduleNextPoll(task);
        });
    });
    if (activityPollTask_ && activityPollTask_->stop == task.stop)
        activityPollTask_ = task;
}

void AppModel::pollActivityOnce(std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    if (!db_ || !phase_.is(ModelPhase::Kind::ready)) {
        finish();
        return;
    }
    enum class Found { nothing, activity, anotherFile };
    inBackground(
        Pools::Priority::utility,
        [db = db_, path = chatDB_, probe = probe_, loaded = loadedFile_, remembered = lastChange_]() -> Found {
            // The open connection goes on reading the file it opened whatever happens at the
            // path, so the path is looked at first.
            if (probe(path) != MessagesAccess::AccessProbe::ok)
                return Found::anotherFile;
            if (loaded && ChatDBFileMark::readAt(path).departsFrom(*loaded))
                return Found::anotherFile;
            ChatDatabase::ChangeToken token;
            try {
                token = db->changeToken();
            } catch (const SqliteError& error) {
                // Busy or locked past the retries is Messages writing: the next poll reads.
                return ChatDatabase::isRetried(error.primaryCode()) ? Found::nothing : Found::anotherFile;
            } catch (...) {
                return Found::anotherFile;
            }
            if (token == remembered)
                return Found::nothing;
            try {
                return db->schemaProblems().empty() ? Found::activity : Found::anotherFile;
            } catch (...) {
                return Found::activity;
            }
        },
        [this, finish, db = db_](Outcome<Found> found) {
            if (!found.value || db != db_ || !phase_.is(ModelPhase::Kind::ready)) {
                finish();
                return;
            }
            if (*found.value == Found::activity)
                setHasNewActivity(true);
            finish();
            if (*found.value == Found::anotherFile)
                start();
        });
}

}  // namespace ostrel
