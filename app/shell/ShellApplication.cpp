#include "app/shell/ShellApplication.h"

#include "app/shell/EventContext.h"

namespace ostrel {

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    EventContext::install();
}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    // A key event is delivered again to each parent; the first delivery's scope covers them.
    if (EventContext::isKeyEvent(event->type()) || !EventContext::keyEventInDispatch()) {
        const EventContext::Scope scope(event);
        return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
}

}  // namespace ostrel
