#include "app/shell/ShellApplication.h"

#include "app/shell/DeliveryLog.h"
#include "app/shell/EventContext.h"
#include "app/shell/WindowAccessibility.h"

#include "app/style/KitAccessibility.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QThread>

#include <cstdint>
#include <ctime>

namespace ostrel {

namespace {

std::int64_t threadCpuNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    EventContext::install();
    // Before the accessibility bridge first asks for the application or any window, and before
    // any plain frame is made: the kit's roles for them come from the start.
    installKitAccessibility();
    installWindowAccessibility();
}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    if (log_ == nullptr || QThread::currentThread() != thread())
        return deliver(receiver, event);
    // Taken first: a delivery may delete its receiver or its event.
    const DeliveryLog::Receiver who = DeliveryLog::receiverOf(receiver);
    const QEvent::Type type = event->type();
    const QSize area = type == QEvent::Paint ? static_cast<QPaintEvent*>(event)->rect().size() : QSize();
    const bool outermost = depth_ == 0;
    const bool timed = outermost || type == QEvent::Paint;
    const std::int64_t cpuBefore = timed ? threadCpuNanoseconds() : 0;
    QElapsedTimer clock;
    clock.start();
    ++depth_;
    const bool handled = deliver(receiver, event);
    --depth_;
    // Inside a window's update, each widget's paint says where the time went.
    if (outermost)
        log_->record(who, type, clock.nsecsElapsed(), false, {area, threadCpuNanoseconds() - cpuBefore});
    else if (type == QEvent::Paint)
        log_->record(who, type, clock.nsecsElapsed(), true, {area, threadCpuNanoseconds() - cpuBefore});
    return handled;
}

bool ShellApplication::deliver(QObject* receiver, QEvent* event)
{
    // A key event is delivered again to each parent; the first delivery's scope covers them.
    if (EventContext::isKeyEvent(event->type()) || !EventContext::keyEventInDispatch()) {
        const EventContext::Scope scope(event);
        return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
}

}  // namespace ostrel
