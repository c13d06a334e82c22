#pragma once

// "Close" (Ctrl+W) and the main window's own close request: a sheet over the main window
// goes before the window does, and the Export All sheet stays while it writes files. Quitting
// closes the window whatever is over it.

#include <functional>

class QWidget;

namespace ostrel {

class AppModel;

struct CloseKeyWindow {
    enum class Outcome { nothing, beep, dismissSheet, closeWindow };

    struct Situation {
        bool hasKeyWindow = false;
        // A sheet is up over the key window.
        bool sheetUp = false;
        // Export All is writing files.
        bool exporting = false;
        // The model owns the sheet that is up (Export All or What's New).
        bool modelSheet = false;
        // The application is quitting: the window goes with its sheet, which is left as it
        // stands (a pending What's New is still pending at the next start).
        bool quitting = false;
    };

    static Outcome decide(const Situation& situation);

    // What the key window's situation is: a sheet is up over a main window when its sheet
    // layer shows one or the model holds one.
    static Situation situation(const QWidget* window, const AppModel& model, bool quitting = false);

    // Acts on the active window; `beep` is the system's.
    static void run(AppModel& model, const std::function<void()>& beep);
    // Whether `window` may close now; when it may not, the sheet is handled instead.
    static bool allowsClose(QWidget* window, AppModel& model, bool quitting, const std::function<void()>& beep);
};

}  // namespace ostrel
