#pragma once

// The watcher of read access to the Messages database: while the access page shows it
// tries to open the file once a second and flips `granted` the moment that works; it also
// runs the page's one-off "Check Again" and holds its short "not yet" state.

// moc cannot read the standard library headers the clock brings in.
#ifndef Q_MOC_RUN
#include "app/platform/Scheduler.h"
#endif

#include "ostrelkit/messagesdb/MessagesAccess.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <set>

namespace ostrel {

class DatabaseAccess;

class FullDiskAccess final : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<MessagesAccess::AccessProbe()>;

    static constexpr std::chrono::seconds pollInterval{1};
    static constexpr std::chrono::milliseconds notYetDuration{2400};

    // `needed` is the model's own flag, so that a denied start and a denied check raise the
    // same one. The probe defaults to opening the user's chat.db.
    FullDiskAccess(Scheduler& scheduler, DatabaseAccess& needed, Probe probe = {}, QObject* parent = nullptr);
    ~FullDiskAccess() override;

    bool needed() const;
    void markNeeded();
    bool granted() const { return granted_; }
    bool notYet() const { return notYet_; }
    // A poll has been started and not cleared since (it may have ended with a grant).
    bool holdsPoll() const { return polling_; }

    // One open test with no effect on the watcher's state.
    MessagesAccess::AccessProbe probe() const { return probe_(); }
    // Starts polling unless a poll is held or access is already granted.
    void start();
    // Ends the poll (also while it waits for its next test) and lets start() begin anew.
    void cancelPolling();
    // An access page came on screen / went away. The poll stops only once no access page
    // shows: the gate's flow and the access screen under it may overlap for a moment.
    void pageAppeared(const void* page);
    void pageGone(const void* page);
    // One test now; a failure shows "not yet" for 2.4 s from the latest failure.
    void checkNow();
    // Forgets a grant and a not-yet; keeps `needed` and the poll.
    void reset();

signals:
    void neededChanged();
    void grantedChanged();
    void notYetChanged();

private:
    void pollOnce();
    void setGranted(bool granted);
    void setNotYet(bool notYet);

    Scheduler& scheduler_;
    DatabaseAccess& needed_;
    Probe probe_;
    bool granted_ = false;
    bool notYet_ = false;
    bool polling_ = false;
    std::set<const void*> pages_;
    Scheduler::Handle pollTimer_;
    Scheduler::Handle notYetTimer_;
};

}  // namespace ostrel
