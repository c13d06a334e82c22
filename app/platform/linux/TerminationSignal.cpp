#include "app/platform/linux/TerminationSignal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t asked = 0;
volatile unsigned graceSeconds = 0;

// Ends the process as SIGTERM does without a handler. Called in a handler: only calls that
// are safe there.
void endNow()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
    ::raise(SIGTERM);
}

extern "C" void onTerminate(int)
{
    // Asked again: whatever keeps the quit from ending the process, the user means it.
    if (asked != 0) {
        endNow();
        return;
    }
    asked = 1;
    // The quit may never come (the main thread stuck in a call): the alarm ends the process.
    ::alarm(graceSeconds);
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

extern "C" void onGraceOver(int)
{
    endNow();
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignal::TerminationSignal(QObject* parent, std::chrono::seconds grace) : QObject(parent)
{
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
        }
        emit received();
    });
    graceSeconds = static_cast<unsigned>(grace.count() > 0 ? grace.count() : 1);
    handle(SIGALRM, onGraceOver);
    handle(SIGTERM, onTerminate);
    handle(SIGINT, onTerminate);
}

TerminationSignal::~TerminationSignal()
{
    // A pending alarm stays: the process is ending, and it ends it should the rest of the
    // way out be stuck.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace ostrel
