#include "app/shell/EventContext.h"

#include "app/style/Motion.h"

#include <QKeyEvent>

#include <memory>

namespace ostrel {

namespace {

// Threads with event loops of their own (D-Bus, audio) deliver events too; each thread
// keeps its own record, and only the GUI thread's is asked.
thread_local const QEvent* current = nullptr;
// A shortcut is delivered as an event of its own after the key's ShortcutOverride: the
// key it came from is kept until the next key event.
thread_local std::unique_ptr<QKeyEvent> overriddenKey;

}  // namespace

EventContext::Scope::Scope(const QEvent* event) : outer_(current)
{
    current = event;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride)
        overriddenKey.reset(static_cast<QKeyEvent*>(static_cast<const QKeyEvent*>(event)->clone()));
    else if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        overriddenKey.reset();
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
    if (type == QEvent::Shortcut)
        return overriddenKey.get();
    return nullptr;
}

void EventContext::install()
{
    Motion::setKeyEventProbe(&EventContext::keyEventInDispatch);
}

}  // namespace ostrel
