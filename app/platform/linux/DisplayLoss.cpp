#include "app/platform/linux/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ostrel {

namespace {

QtMessageHandler previous = nullptr;
std::function<void()>* ending = nullptr;
unsigned graceSeconds = 0;
bool ended = false;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previous != nullptr)
        previous(type, context, message);
    else
        qt_message_output(type, context, message);
    QCoreApplication* application = QCoreApplication::instance();
    if (ending == nullptr || ended || !DisplayLoss::isLossReport(type, message) || application == nullptr ||
        QThread::currentThread() != application->thread())
        return;
    ended = true;
    // The termination signal's alarm ends a way out that hangs.
    ::alarm(graceSeconds);
    (*ending)();
    std::fflush(nullptr);
    // Not exit(): what the way out leaves (the event loop we are inside, the windows' system
    // of a display that is gone) is not to be torn down, and nothing of it is still written.
    std::_Exit(0);
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> end, unsigned grace)
{
    ending = new std::function<void()>(std::move(end));
    graceSeconds = grace > 0 ? grace : 1;
    previous = qInstallMessageHandler(onMessage);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
    delete ending;
    ending = nullptr;
}

bool DisplayLoss::isLossReport(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

}  // namespace ostrel
