#include "app/platform/linux/DisplayLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <xcb/xcb.h>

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
    // Qt's X11 platform tells of a broken connection in a warning, then exits.
    QCoreApplication* application = QCoreApplication::instance();
    if (endOnLoss == nullptr || lossHandled || type != QtWarningMsg || application == nullptr ||
        QThread::currentThread() != application->thread() || !DisplayLoss::connectionBroken())
        return;
    lossHandled = true;
    // The termination signal's alarm ends a way out that hangs.
    ::alarm(lossGraceSeconds);
    (*endOnLoss)();
    std::fflush(nullptr);
    // Not exit(): what the way out leaves (the event loop we are inside, the windows' system
    // of a display that is gone) is not to be torn down, and nothing of it is still written.
    std::_Exit(DisplayLoss::lostStatus);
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

bool DisplayLoss::connectionBroken()
{
    if (qGuiApp == nullptr)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

}  // namespace ostrel
