#pragma once

// Bringing one of our windows to the front with the keyboard, on the permission the desktop
// gave the process that asked for it: a later `ostrel` hands its launcher's token to the
// running instance, which spends it on the window that request brings forward.

#include <string>

class QWidget;

namespace ostrel {

class WindowActivation {
public:
    // What a desktop gives a process it starts so that its window may take the keyboard.
    struct Token {
        std::string activationToken;  // XDG_ACTIVATION_TOKEN (Wayland's xdg-activation)
        std::string startupId;        // DESKTOP_STARTUP_ID (X11's startup notification)

        bool empty() const { return activationToken.empty() && startupId.empty(); }
        bool operator==(const Token&) const = default;
    };

    virtual ~WindowActivation() = default;
    // The token of the request being served, kept for the next window brought forward; it
    // replaces any earlier one, also with none.
    virtual void offer(const Token& token) = 0;
    // Shows the top-level `window` in front and gives it the keyboard, spending the offered
    // token if any.
    virtual void bringForward(QWidget* window) = 0;

    // The one the application uses; none in tests that bring nothing forward.
    static void install(WindowActivation* activation);
    static WindowActivation* installed();
};

// Brings a top-level widget forward through the installed activation, else with the
// toolkit's own calls. (A template, so that this layer needs no widgets library.)
template <class Window>
void bringForward(Window* window)
{
    if (WindowActivation* activation = WindowActivation::installed()) {
        activation->bringForward(window);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ostrel
