#pragma once

// Where the command-line actions find the running application: the one model, set by the
// entry right after it makes it, and the way to bring the main window forward.

#include <QPointer>

#include <functional>

namespace ostrel {

class AppModel;

struct IntentHost {
    IntentHost() = delete;

    // None until the entry has made the model; every action then fails as not ready.
    static AppModel* model();
    static void setModel(AppModel* model);

    // Brings the main window forward; none: nothing comes forward.
    static void openOstrel();
    static void setOpenOstrel(std::function<void()> open);
};

}  // namespace ostrel
