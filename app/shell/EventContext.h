#pragma once

// Which event the application is delivering right now, as far as keys go: whether a key
// press, key release, shortcut override or shortcut is in dispatch, and that key event.
// The application's notify() brackets every delivery with a Scope. It answers the kit's
// no-animation-under-keys rule, TextEditing::takesKeyEquivalent() and the model's
// question whether the user acted by keyboard.

#include <QEvent>

class QKeyEvent;

namespace ostrel {

class EventContext {
public:
    // Marks one event as in dispatch for as long as it lives; scopes nest.
    class Scope {
    public:
        explicit Scope(const QEvent* event);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const QEvent* outer_;
    };

    static bool isKeyEvent(QEvent::Type type);
    // A key press, key release, shortcut override or shortcut is being handled.
    static bool keyEventInDispatch();
    // The innermost key event being handled, if any; while a shortcut is handled, the key
    // whose ShortcutOverride came before it.
    static const QKeyEvent* currentKeyEvent();

    // Hands keyEventInDispatch() to the kit's motion switch.
    static void install();
};

}  // namespace ostrel
