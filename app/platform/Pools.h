#pragma once

// The application's background work: a pool for work the user waits on, a low-priority
// pool for utility work, a lane for short jobs that wait on another process, and the
// hand-back of results to the main thread. It counts the
// work in flight (jobs, and results not yet delivered) so that a caller can wait until
// everything started has settled. Its threads run at a lower scheduling priority than the
// main thread (app/platform/ThreadPriority.h), and a running job counts as a working
// background thread (ostrelkit/base/ParallelTasks.h), so that work which gives way, such as
// measuring ahead of the reader, waits while jobs fill the processors the window leaves.

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ostrel {

class Pools {
public:
    // `waiting`: a job that mostly waits on another process, such as the desktop's secret
    // store (which may wait for the user to unlock the keyring). It runs beside the others,
    // never queued behind long utility work such as indexing a large history.
    enum class Priority { userInitiated, utility, waiting };

    Pools();
    ~Pools();
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;

    // Runs `job` on a thread of the pool of that priority.
    void run(Priority priority, std::function<void()> job);
    // Runs `apply` on the main thread's event loop while `context` still exists; dropped
    // silently once it is gone.
    void post(QObject* context, std::function<void()> apply);

    // Jobs running or queued plus results posted and not yet applied.
    int inFlight() const;
    // Blocks until the count changes or `timeout` has passed.
    void waitForChange(std::chrono::milliseconds timeout) const;
    // Runs the main thread's event loop until no work is in flight. Call on the main thread.
    void settle();
    // Waits for every job to end (results may still be queued for the main thread).
    void waitForJobs();
    // Asks every job, running or still queued, to end early: work that checks WorkStop
    // (ostrelkit/base/WorkStop.h), such as the document writers, ends at its next check.
    // For the way out of the application, which then need not wait for a long export.
    void stopJobs();

    // A job that blocks on a clock until something happens is not work in flight, nor a
    // working thread, while it waits: the clock's sleep brackets itself with these two.
    void beginWaiting();
    void endWaiting();

private:
    void started();
    void finished();

    std::atomic<bool> stopping_{false};
    QThreadPool userInitiated_;
    QThreadPool utility_;
    QThreadPool waiting_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int inFlight_ = 0;
};

}  // namespace ostrel
