#pragma once

// Whether an instance started in the background for a command-line action still has a
// reason to run: on X11 a copied text lives in the process that copied it, and a window or
// a tray icon is the user's to close.

namespace ostrel {

struct BackgroundLife {
    bool ownsClipboard = false;
    bool windowShown = false;
    bool trayShown = false;
    bool actionsRunning = false;  // a command's answer is still to be given

    bool keepsRunning() const { return ownsClipboard || windowShown || trayShown || actionsRunning; }
};

}  // namespace ostrel
