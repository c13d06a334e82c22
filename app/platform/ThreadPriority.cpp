#include "app/platform/ThreadPriority.h"

#include <QThreadPool>

#include <cerrno>
#include <latch>
#include <memory>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

namespace ostrel {

int currentNiceness()
{
    // PRIO_PROCESS with a thread's id reads that one thread's value on Linux, not the
    // process's; -1 is a valid value, so errno tells a failure apart.
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno == 0 ? value : 0;
}

bool runInBackground()
{
    if (currentNiceness() >= backgroundNiceness)
        return true;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), backgroundNiceness) == 0;
}

void keepPaintingHelpersAtOwnPriority()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        // Each task waits for all the others, so none finishes before the pool has started
        // a thread for every one of them; the caller does not wait.
        const int count = pool->maxThreadCount();
        auto together = std::make_shared<std::latch>(count);
        for (int i = 0; i < count; ++i)
            pool->start([together] { together->arrive_and_wait(); });
    });
}

}  // namespace ostrel
