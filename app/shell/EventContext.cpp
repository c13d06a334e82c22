#include "app/shell/EventContext.h"

#include "app/style/Motion.h"

#include <QKeyEvent>

namespace ostrel {

namespace {

// Threads with event loops of their own (D-Bus, audio) deliver events too; each thread
// keeps its own record, and only the GUI thread's is asked.
thread_local const QEvent* current = nullptr;

}  // namespace

EventContext::Scope::Scope(const QEvent* event) : outer_(current)
{
    current = event;
}

EventContext::Scope::~Scope()
{
    current = outer_;
}

bool EventContext::isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::Shortcut;
}

bool EventContext::keyEventInDispatch()
{
    return current != nullptr && isKeyEvent(current->type());
}

const QKeyEvent* EventContext::currentKeyEvent()
{
    if (current == nullptr)
        return nullptr;
    const QEvent::Type type = current->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)
        return static_cast<const QKeyEvent*>(current);
    return nullptr;
}

void EventContext::install()
{
    Motion::setKeyEventProbe(&EventContext::keyEventInDispatch);
}

}  // namespace ostrel
