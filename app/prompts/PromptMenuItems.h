#pragma once

// The content of a prompt menu: the picker, then the commands that open the composer and
// prompt management.

#include "app/prompts/PromptPicker.h"

#include <functional>
#include <vector>

class QMenu;

namespace ostrel {

class AppModel;

// A prompt menu's content: the picker inline, a divider, "Write a Prompt…", "Edit Prompt…"
// and "Save to My Prompts…" while a one-off prompt is selected, and "Manage Prompts…".
// The commands are disabled while the tour shows a step. The host decides what choosing
// does: `pick` gets the chosen prompt, `compose` the model operation that opens the
// composer (to run now or later), `manage` opens prompt management.
struct PromptMenuItems {
    struct Hooks {
        PromptPicker::Pick pick;
        std::function<void(std::function<void()>)> compose;
        std::function<void()> manage;
        // Whether the tour shows a step now; none: the running tour's own answer.
        std::function<bool()> tourShowsStep;
    };

    struct Command {
        QString title;
        // The model operation handed to `compose`; none for "Manage Prompts…".
        std::function<void(AppModel&)> operation;
    };

    static std::vector<Command> commands(const AppModel& model);
    // Fills `menu` with the current content.
    static void addTo(QMenu& menu, AppModel& model, const Hooks& hooks);
    // Refills `menu` each time it is about to show, so it always shows the model as it is.
    static void attach(QMenu& menu, AppModel& model, Hooks hooks);
};

}  // namespace ostrel
