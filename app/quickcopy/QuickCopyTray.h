#pragma once

// Whether the desktop has a tray where Ostrel's icon can open Quick Copy, asked afresh each
// time a text about reaching Quick Copy is made.

#include <functional>

namespace ostrel {

struct QuickCopyTray {
    QuickCopyTray() = delete;

    // True until the application says how to ask the desktop.
    static bool available();
    static void setSource(std::function<bool()> source);
};

}  // namespace ostrel
