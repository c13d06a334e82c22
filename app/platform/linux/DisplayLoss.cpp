#include "app/platform/linux/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ostrel {

namespace {

QtMessageHandler previousHandler = nullptr;
std::function<void()>* endOnLoss = nullptr;
unsigned lossGraceSeconds = 0;
bool lossHandled = false;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
    QCoreApplication* application = QCoreApplication::instance();
    if (endOnLoss == nullptr || lossHandled || !DisplayLoss::isLossReport(type, message) || application == nullptr ||
        QThread::currentThread() != application->thread())
        return;
    lossHandled = true;
    // The termination signal's alarm ends a way out that hangs.
    ::alarm(lossGraceSeconds);
    (*endOnLoss)();
    std::fflush(nullptr);
    // Not exit(): what the way out leaves (the event loop we are inside, the windows' system
    // of a display that is gone) is not to be torn down, and nothing of it is still written.
    std::_Exit(0);
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> end, unsigned grace)
{
    endOnLoss = new std::function<void()>(std::move(end));
    lossGraceSeconds = grace > 0 ? grace : 1;
    previousHandler = qInstallMessageHandler(onQtMessage);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    delete endOnLoss;
    endOnLoss = nullptr;
}

bool DisplayLoss::isLossReport(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

}  // namespace ostrel
