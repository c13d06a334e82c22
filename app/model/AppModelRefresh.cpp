#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/model/WriterAtWork.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/ChatDatabaseReplacedError.h"
#include "ostrelkit/messagesdb/ChatDBFileMark.h"
#include "ostrelkit/sqlite/SqliteError.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a failed read found the files damaged: SQLite gives up on pages that do not make
// a database only after the retries, and the read layer reports files that changed under a
// read otherwise, so this lasts until the files are put right.
bool damagedBy(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SqliteError& sqlite) {
        return sqlite.damagedFiles();
    } catch (...) {
    }
    return false;
}

// A list read on the open database, and the file at the path as it was after a failure.
struct ListRead {
    std::optional<std::vector<Conversation>> list;
    std::shared_ptr<const Conversations::ListReading> reading;  // what the list was built from
    std::exception_ptr error;
    ChatDBFileMark file;
};

}  // namespace

const std::string& AppModel::listDamaged()
{
    static const std::string text = "The Messages database is damaged, so the list and this page show what they showed "
                                    "before. This happens " +
                                    std::string(SqliteError::damagedFilesHelp) + ", then choose Refresh.";
    return text;
}

void AppModel::refreshList(std::function<void()> done)
{
    refreshList(false, std::move(done));
}

void AppModel::refreshList(bool rereadContacts, std::function<void()> done)
{
    refreshListReporting(rereadContacts, [done](std::optional<std::string_view>) {
        if (done)
            done();
    });
}

void AppModel::refreshListReporting(bool rereadContacts,
                                    std::function<void(std::optional<std::string_view> unread)> done)
{
    const auto finishUnread = [done](std::string_view say) {
        if (done)
            done(say);
    };
    const auto finishRead = [done] {
        if (done)
            done(std::nullopt);
    };
    // While another file is being copied over the database, what is on screen stays until
    // the copy is whole; the sidebar says so already.
    if (!db_ || !phase_.is(ModelPhase::Kind::ready) || databaseBeingReplaced_) {
        finishUnread({});
        return;
    }
    // Cards added or changed since the last answer come in when the book answers; the
    // refresh goes on without it.
    askAddressBook();
    adoptContactsGrant(rereadContacts, [this, finishUnread, finishRead, db = db_](bool granted) {
        auto kept = listInputs(db);
        inBackground(
            Pools::Priority::userInitiated,
            [kept, path = chatDB_] {
                ListRead read;
                try {
                    ListInputs::Listed listed = kept->list();
                    read.list.emplace(std::move(listed.conversations));
                    read.reading = std::move(listed.reading);
                } catch (...) {
                    read.error = std::current_exception();
                    read.file = ChatDBFileMark::readAt(path);
                }
                return read;
            },
            [this, finishUnread, finishRead, granted, db, kept](Outcome<ListRead> outcome) {
                if (!outcome.value || !outcome.value->list) {
                    const bool current = db == db_ && phase_.is(ModelPhase::Kind::ready);
                    if (!outcome.value || !current || databaseBeingReplaced_) {
                        finishUnread({});
                        return;
                    }
                    const ListRead& failed = *outcome.value;
                    // A copy still being written over the file, or another database at the
                    // path: the one is waited for, the other loaded afresh as at start. A
                    // read the writer kept out is no copy, whatever the file looked like as
                    // its checkpoint wrote it.
                    if ((failed.file.partlyWritten() && !keptOutByTheWriter(failed.error)) ||
                        replacedBy(failed.error)) {
                        followDepartedFile(failed.file);
                        finishUnread({});
                        return;
                    }
                    // Any other failure leaves the list as it is.
                    finishUnread(damagedBy(failed.error) ? std::string_view(listDamaged()) : listNotRefreshed);
                    return;
                }
                const std::optional<Conversation> previous = selectedConversation();
                setConversations(std::move(*outcome.value->list));
                listReading_ = std::move(outcome.value->reading);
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
    refreshListReporting(false, [this, done](std::optional<std::string_view> unread) {
        const auto finish = [this, done] {
            setIsRefreshing(false);
            if (done)
                done();
        };
        if (unread) {
            // The page is not read from a state of the database the list does not show.
            if (!unread->empty() && db_ && phase_.is(ModelPhase::Kind::ready))
                showExportNotice(std::string(*unread));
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
    // While another file is copied over the database, its own wait looks at the path.
    if (!db_ || !phase_.is(ModelPhase::Kind::ready) || databaseBeingReplaced_) {
        finish();
        return;
    }
    enum class Found { nothing, activity, anotherFile };
    struct Looked {
        Found found = Found::nothing;
        ChatDBFileMark file;
    };
    inBackground(
        Pools::Priority::utility,
        [db = db_, path = chatDB_, probe = probe_, loaded = loadedFile_, remembered = lastChange_]() -> Looked {
            // The open connection goes on reading the file it opened whatever happens at the
            // path, so the path is looked at first.
            if (probe(path) != MessagesAccess::AccessProbe::ok)
                return {Found::anotherFile, {}};
            const ChatDBFileMark file = ChatDBFileMark::readAt(path);
            if (loaded && file.departsFrom(*loaded))
                return {Found::anotherFile, file};
            const auto found = [&]() -> Found {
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
            }();
            return {found, file};
        },
        [this, finish, db = db_](Outcome<Looked> looked) {
            if (!looked.value || db != db_ || !phase_.is(ModelPhase::Kind::ready) || databaseBeingReplaced_) {
                finish();
                return;
            }
            if (looked.value->found == Found::activity)
                setHasNewActivity(true);
            finish();
            if (looked.value->found == Found::anotherFile)
                followDepartedFile(looked.value->file);
        });
}

void AppModel::followDepartedFile(const ChatDBFileMark& now)
{
    if (now.partlyWritten()) {
        setDatabaseBeingReplaced(true);
        waitForReplacement(now, 0);
        return;
    }
    start();
}

void AppModel::waitForReplacement(ChatDBFileMark last, int restLooks)
{
    if (replacementTask_)
        replacementTask_->cancel();
    Task task;
    task.timer = scheduler_.schedule(failedFileRecheck, [this, self = QPointer<AppModel>(this), task, last,
                                                         restLooks] {
        if (!self || task.isCancelled() || !databaseBeingReplaced_)
            return;
        inBackground(
            Pools::Priority::utility, [path = chatDB_] { return ChatDBFileMark::readAt(path); },
            [this, task, last, restLooks](Outcome<ChatDBFileMark> read) {
                if (task.isCancelled() || !databaseBeingReplaced_)
                    return;
                const ChatDBFileMark now = read.value.value_or(ChatDBFileMark{});
                // Still being written, short of its end or just come to it: what is on
                // screen stays. A whole file is loaded, however it changes: the program that
                // writes the database changes it in place all the time.
                if (now != last && (now.partlyWritten() || last.partlyWritten())) {
                    waitForReplacement(now, 0);
                    return;
                }
                // At rest short of its end: a pause of the copy, for a while.
                if (now.partlyWritten() && restLooks + 1 < copyRestLooksTolerated) {
                    waitForReplacement(now, restLooks + 1);
                    return;
                }
                // Whole, or a copy that stopped: loaded as at start, which ends the wait. A
                // stopped copy's failure is the load's own, not "still being copied".
                if (now.partlyWritten())
                    copyLooks_ = copyLooksTolerated;
                start();
            });
    });
    replacementTask_ = task;
}

void AppModel::endReplacementWait()
{
    if (replacementTask_) {
        replacementTask_->cancel();
        replacementTask_.reset();
    }
    setDatabaseBeingReplaced(false);
}

}  // namespace ostrel
