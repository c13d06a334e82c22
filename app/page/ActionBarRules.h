#pragma once

// The action bar's decisions, apart from any widget: whether the hero copies or saves a
// file for upload, what the hint line says, how the hero reads, and whether a change may
// animate.

#include "app/model/ModelValues.h"
#include "app/style/Animation.h"

#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/prompts/Prompt.h"

#include <optional>
#include <string>

namespace ostrel {

class AppModel;

namespace ActionBarRules {

// Save for Upload exactly when a measured payload does not fit one message with the
// selected prompt; otherwise (and before anything is measured) Copy. The hero, the export
// menu and the Conversation menu's first command all ask this.
bool heroIsSave(const std::optional<TokenMeter>& meter, const std::optional<Prompt>& prompt);
bool heroIsSave(const AppModel& model);

// The line over the row: what happened to the last output.
struct Hint {
    enum class Tone { success, over };
    std::string text;
    std::string symbol;
    Tone tone = Tone::success;
    bool operator==(const Hint&) const = default;
};

// "Copied. Paste it into <name>." while the copy is acknowledged, else the refusal; else none.
std::optional<Hint> hint(bool copyAcknowledged, const std::optional<std::string>& blocker,
                         const std::string& targetName);
// The identity whose change animates the hint line: "pasted", "blocker:<text>" or "none".
std::string hintID(bool copyAcknowledged, const std::optional<std::string>& blocker);

// How the hero button reads and what it does.
struct Hero {
    enum class Tint { accent, success };
    enum class Landing { copy, exportFile };
    std::string title;
    std::string symbol;
    std::string help;  // tooltip and accessible description
    Tint tint = Tint::accent;
    Landing landing = Landing::copy;
    PendingExport output;
    bool operator==(const Hero&) const = default;
};

// `shortcut`: the Conversation menu command's keys as the desktop writes them ("Shift+Ctrl+C").
Hero hero(bool isSave, bool acknowledged, const std::string& targetName, const std::string& shortcut);

// The animation for a change the user may have caused: none while the copy came from the
// keyboard or a key event is being handled, the reduced curve under Reduce Motion, else
// `animation`.
std::optional<Animation> pointerOnly(const Animation& animation, bool didCopy, bool copiedByKeyboard,
                                     bool keyEventInDispatch, bool reduceMotion);

}  // namespace ActionBarRules
}  // namespace ostrel
