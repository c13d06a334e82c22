#include "app/platform/Pools.h"

#include "app/platform/ThreadPriority.h"
#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/WorkStop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace ostrel {

namespace {

// The budget place of the job running on this thread, if any.
thread_local BudgetPlace* jobPlace = nullptr;

}  // namespace

Pools::Pools()
{
    keepPaintingHelpersAtOwnPriority();
    // The utility pool also carries the long waits of the message watch, so it never has
    // fewer than two threads.
    utility_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    utility_.setThreadPriority(QThread::LowPriority);
}

Pools::~Pools()
{
    waitForJobs();
    // Results still queued refer to this object: deliver them (their contexts are gone
    // or still check themselves) before it goes.
    while (inFlight() > 0)
        QCoreApplication::sendPostedEvents();
}

void Pools::started()
{
    const std::lock_guard lock(mutex_);
    ++inFlight_;
    changed_.notify_all();
}

void Pools::finished()
{
    const std::lock_guard lock(mutex_);
    --inFlight_;
    changed_.notify_all();
}

void Pools::run(Priority priority, std::function<void()> job)
{
    started();
    QThreadPool& pool = priority == Priority::userInitiated ? userInitiated_
                        : priority == Priority::utility    ? utility_
                                                           : waiting_;
    pool.start([this, job = std::move(job)] {
        // Every pool does background work only; the threads' own helpers inherit the value.
        runInBackground();
        {
            BudgetPlace place;
            jobPlace = &place;
            const struct Forget {
                ~Forget() { jobPlace = nullptr; }
            } forget;
            const WorkStop::Scope stop(stopping_);
            // Work stopped on request has nothing to deliver.
            try {
                job();
            } catch (const WorkStopped&) {
            }
        }
        finished();
    });
}

void Pools::post(QObject* context, std::function<void()> apply)
{
    started();
    // Delivered through the application object, which outlives every context, so that the
    // count is settled also for a context that went away meanwhile.
    const bool queued = QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, hasContext = context != nullptr, target = QPointer<QObject>(context), apply = std::move(apply)] {
            try {
                if (!hasContext || target)
                    apply();
            } catch (...) {
                // Delivered all the same: one that throws is not left in flight.
                finished();
                throw;
            }
            finished();
        },
        Qt::QueuedConnection);
    if (!queued)
        finished();
}

void Pools::beginWaiting()
{
    if (jobPlace)
        jobPlace->pause();
    finished();
}

void Pools::endWaiting()
{
    started();
    if (jobPlace)
        jobPlace->resume();
}

int Pools::inFlight() const
{
    const std::lock_guard lock(mutex_);
    return inFlight_;
}

void Pools::waitForChange(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    const int seen = inFlight_;
    changed_.wait_for(lock, timeout, [&] { return inFlight_ != seen; });
}

void Pools::settle()
{
    for (;;) {
        // A job may post a result of its own just before it counts itself finished: only a
        // round of events that began with nothing in flight has delivered everything.
        const bool idleBefore = inFlight() == 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (inFlight() == 0) {
            if (idleBefore)
                return;
            continue;
        }
        waitForChange(std::chrono::milliseconds(20));
    }
}

void Pools::stopJobs()
{
    stopping_.store(true);
}

void Pools::waitForJobs()
{
    userInitiated_.waitForDone();
    utility_.waitForDone();
    waiting_.waitForDone();
}

}  // namespace ostrel
