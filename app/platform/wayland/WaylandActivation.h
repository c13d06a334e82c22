#pragma once

// Activation of a window of ours under Wayland with a token another client got from the
// compositor (xdg-activation), handed straight to the compositor: Qt 6.4 takes a token only
// from the process environment, which a running process with threads of its own must not
// change.

#include <memory>
#include <string>

class QWindow;

namespace ostrel {

class WaylandGlobals;

class WaylandActivation {
public:
    // The compositor's activation on the running application's connection, asked for on the
    // first activation.
    WaylandActivation();
    ~WaylandActivation();

    // Asks the compositor to activate `window` with `token`; false when Qt's platform is not
    // Wayland, the compositor offers no activation or the window is not shown as a toplevel.
    bool activate(QWindow* window, const std::string& token);

private:
    std::shared_ptr<WaylandGlobals> globals_;
    bool asked_ = false;
};

}  // namespace ostrel
