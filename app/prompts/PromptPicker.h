#pragma once

// The prompt choices of a prompt menu: none, the one-off prompt, the saved and the built-in
// prompts, the one in use checked.

#include "ostrelkit/prompts/Prompt.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace ostrel {

class AppModel;

// The prompt choices: "Your prompt" while a one-off prompt is selected, "No prompt", the
// "My Prompts" section when there are saved prompts with text, and "Ostrel Prompts". The
// choice equal to the model's selected prompt is checked. Choosing never changes the model
// itself: it calls the host's `pick`.
struct PromptPicker {
    using Pick = std::function<void(const std::optional<Prompt>&)>;

    // One line of the picker: a section heading, or a choice with its prompt (none for
    // "No prompt").
    struct Entry {
        bool heading = false;
        QString title;
        std::optional<Prompt> prompt;
        bool checked = false;
    };

    static std::vector<Entry> entries(const AppModel& model);
    // Adds the entries to `menu` as exclusive checkable items under their headings.
    static void addTo(QMenu& menu, const AppModel& model, Pick pick);
};

}  // namespace ostrel
