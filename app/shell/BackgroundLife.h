#pragma once

// Whether an instance started in the background for a command-line action still has a
// reason to run: on X11 a copied text lives in the process that copied it, and a window or
// a tray icon is the user's to close; a global key the desktop handed it must find it there
// when pressed.

namespace ostrel {

struct BackgroundLife {
    bool ownsClipboard = false;
    bool windowShown = false;
    bool trayShown = false;
    bool actionsRunning = false;  // a command's answer is still to be given
    bool hotKeyHeld = false;      // the Quick Copy key is registered with this instance

    bool keepsRunning() const { return ownsClipboard || windowShown || trayShown || actionsRunning || hotKeyHeld; }
};

}  // namespace ostrel
