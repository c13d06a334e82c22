/*
 * Settles what the page shows when a load listed no conversations, and waits for messages to turn
 * up. A message watermark of at least one is taken as a download under way, and a timed monitor
 * then lists the conversations again until some appear or progress stalls for too long.
 * Separately, a watch on the database file blocks a background thread and starts the model afresh
 * on a change. Both waits hold a task whose cancellation ends them, and the monitor also stops
 * once the phase is no longer downloading.
 */
#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/ChatDBSignal.h"

namespace ostrel {
namespace {

// A read that throws counts as 0, which the first look treats as an empty database and the monitor
// as a step without progress.
int64_t watermarkOf(ChatDatabase& db)
{
    try {
        return db.messageWatermark();
    } catch (...) {
        return 0;
    }
}

}  // namespace

void AppModel::resolveEmptyState(std::function<void()> done)
{
    // An earlier monitor must end here, or two would set the phase and the list in turn.
    if (emptyStateTask_) {
        emptyStateTask_->cancel();
        emptyStateTask_.reset();
    }
    if (!db_) {
        setPhase(ModelPhase::of(ModelPhase::Kind::empty));
        done();
        return;
    }
    inBackground(
        Pools::Priority::utility, [db = db_] { return watermarkOf(*db); },
        [this, done = std::move(done)](Outcome<int64_t> read) {
            const int64_t watermark = read.value.value_or(0);
            if (watermark < 1) {
                setPhase(ModelPhase::of(ModelPhase::Kind::empty));
                done();
                return;
            }
            setPhase(ModelPhase::downloading(watermark));
            Task task;
            emptyStateTask_ = task;
            if (!db_) {
                setPhase(ModelPhase::of(ModelPhase::Kind::empty));
            } else {
                monitorStep(task, watermark, 0);
            }
            // Called while the monitor is still waiting, so a start finishes without the download
            // having ended.
            done();
        });
}

// One re-check of the download monitor, three seconds after the last. The database, the
// group-merge choice and the contact data are those of the load for the whole run.
void AppModel::monitorStep(Task task, int64_t lastProgress, int stalls)
{
    if (task.isCancelled())
        return;
    // Taken when the step is scheduled, so the wait and both reads use one set of inputs even if
    // the model's contacts change meanwhile.
    auto kept = listInputs(db_);
    task.timer = scheduler_.schedule(downloadRecheck, [this, self = QPointer<AppModel>(this), task, kept, lastProgress,
                                                        stalls] {
        // The pointer is tested first because the phase is a member and can't be read once the
        // model is gone.
        if (!self || task.isCancelled() || !phase_.is(ModelPhase::Kind::downloading))
            return;
        inBackground(
            Pools::Priority::utility, [kept] { return watermarkOf(*kept->db); },
            [this, task, kept, lastProgress, stalls](Outcome<int64_t> read) {
                const int64_t current = read.value.value_or(0);
                inBackground(
                    Pools::Priority::userInitiated,
                    [kept] {
                        try {
                            return kept->list();
                        } catch (...) {
                            return ListInputs::Listed{};
                        }
                    },
                    [this, task, kept, current, lastProgress, stalls](Outcome<ListInputs::Listed> list) {
                        // Checked again because two background reads have passed, in which a new
                        // start may have cancelled the task or moved the phase on.
                        if (task.isCancelled() || !phase_.is(ModelPhase::Kind::downloading))
                            return;
                        std::vector<Conversation> found =
                            list.value ? std::move(list.value->conversations) : std::vector<Conversation>{};
                        if (!found.empty()) {
                            listReading_ = std::move(list.value->reading);
                            historyArrived(std::move(found), {});
                            // The list was named with the contacts kept at scheduling; if they
                            // have changed since, it is built again.
                            if (kept->contacts != contacts_ || !(kept->people == people_))
                                relist();
                            return;
                        }
                        // The baseline stays put on a stall, so small gains add up across steps.
                        // From a baseline of 100, a read of exactly 100 plus the step is still a
                        // stall, and one more message counts as progress and clears the stalls.
                        if (current <= lastProgress + downloadProgressStep) {
                            if (stalls + 1 > downloadStallsTolerated) {
                                setPhase(ModelPhase::of(ModelPhase::Kind::empty));
                                return;
                            }
                            monitorStep(task, lastProgress, stalls + 1);
                        } else {
                            setPhase(ModelPhase::downloading(current));
                            monitorStep(task, current, 0);
                        }
                    });
            });
    });
    // Stored again now that the task holds this step's timer.
    emptyStateTask_ = task;
}

// Completes the move from waiting to ready in the order a load uses: the phase is set before the
// selection, and the index is built last. The callback may be empty, as it is from the monitor.
void AppModel::historyArrived(std::vector<Conversation> list, const std::function<void()>& done)
{
    setConversations(std::move(list));
    inBackground(
        Pools::Priority::utility,
        [db = db_]() -> std::optional<ChatDatabase::ChangeToken> {
            try {
                return db->changeToken();
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, done](Outcome<std::optional<ChatDatabase::ChangeToken>> token) {
            setLastChange(token.value ? *token.value : std::nullopt);
            setHasNewActivity(false);
            judgeCompleteness([this, done] {
                setPhase(ModelPhase::of(ModelPhase::Kind::ready));
                openLastPlace();
                buildContentIndex();
                if (done)
                    done();
            });
        });
}

void AppModel::watchForMessages()
{
    if (messageWatchTask_)
        messageWatchTask_->cancel();
    Task task;
    messageWatchTask_ = task;
    const ChatDBSignal::Read read = [probe = probe_, path = chatDB_] {
        const MessagesAccess::AccessProbe found = probe(path);
        // The file is read only when the probe allows it; otherwise the signal carries the probe's
        // answer alone.
        if (found != MessagesAccess::AccessProbe::ok)
            return ChatDBSignal{found, std::nullopt};
        ChatDBSignal signal = ChatDBSignal::readAt(path);
        signal.probe = found;
        return signal;
    };
    // The watch blocks a utility thread between its reads; it asks the phase through the
    // flag that the phase observer keeps.
    SteadyClock* clock = &scheduler_.clock();
    // The waiting job keeps raw pointers to the pools and the clock, so both must outlive it. The
    // model itself is held weakly and tested only in the posted call.
    Pools* pools = &pools_;
    pools_.run(Pools::Priority::utility, [pools, clock, read, task, active = watchActive_,
                                          self = QPointer<AppModel>(this)] {
        const bool changed = ChatDBSignal::waitForChange(
            watchInterval, read, [active] { return active->load(); }, task.stop->get_token(), *clock);
        if (!changed)
            return;
        pools->post(nullptr, [self, task] {
            if (self && !task.isCancelled())
                self->start();
        });
    });
}

}  // namespace ostrel
