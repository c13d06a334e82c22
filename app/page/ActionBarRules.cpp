/*
 * Turns the state of the last output into what the action bar shows, keeping no state of its own.
 * heroIsSave picks between copying and saving, and its answer is the kind of input that hero takes
 * to fill in a face. hint and hintID test the same conditions in the same order, so a change to
 * one must be made in the other, or the line's text and its identity drift apart.
 */
#include "app/page/ActionBarRules.h"

#include "app/model/AppModel.h"
#include "app/model/PayloadRoute.h"
#include "app/style/Motion.h"

namespace ostrel::ActionBarRules {

bool heroIsSave(const std::optional<TokenMeter>& meter, const std::optional<Prompt>& prompt)
{
    // Every route other than `fits` counts as a save.
    return meter.has_value() && payloadRoute(meter, prompt) != PayloadRoute::fits;
}

bool heroIsSave(const AppModel& model)
{
    return heroIsSave(model.meter(), model.selectedPrompt());
}

std::optional<Hint> hint(bool copyAcknowledged, const std::optional<std::string>& blocker,
                         const std::string& targetName)
{
    // An acknowledged copy wins over a blocker when both are present.
    if (copyAcknowledged)
        return Hint{"Copied. Paste it into " + targetName + ".", "checkmark.circle.fill", Hint::Tone::success};
    if (blocker)
        return Hint{*blocker, "exclamationmark.triangle.fill", Hint::Tone::over};
    return std::nullopt;
}

std::string hintID(bool copyAcknowledged, const std::optional<std::string>& blocker)
{
    if (copyAcknowledged)
        return "pasted";
    // The text is part of the identity, so one refusal replaced by a different one counts as a
    // change.
    if (blocker)
        return "blocker:" + *blocker;
    return "none";
}

Hero hero(bool isSave, bool acknowledged, const std::string& targetName, const std::string& shortcut)
{
    Hero face;
    // Acknowledgement changes only the tint, title and symbol; help, landing and output depend on
    // `isSave` alone.
    face.tint = acknowledged ? Hero::Tint::success : Hero::Tint::accent;
    if (isSave) {
        face.title = acknowledged ? "Saved" : "Save for Upload";
        face.symbol = acknowledged ? "checkmark" : "arrow.down.doc";
        face.help = "Too big to paste. Save a file you can upload (" + shortcut + ")";
        face.landing = Hero::Landing::exportFile;
        face.output = PendingExport::download();
    } else {
        face.title = acknowledged ? "Copied" : "Copy for " + targetName;
        face.symbol = acknowledged ? "checkmark" : "doc.on.doc";
        face.help = "Copy the transcript (" + shortcut + ")";
        face.landing = Hero::Landing::copy;
        face.output = PendingExport::copy();
    }
    return face;
}

std::optional<Animation> pointerOnly(const Animation& animation, bool didCopy, bool copiedByKeyboard,
                                     bool keyEventInDispatch, bool reduceMotion)
{
    // Both keyboard tests come before Reduce Motion, so a keyboard action gets no animation at
    // all, not the reduced one. `copiedByKeyboard` counts only together with `didCopy`.
    if (didCopy && copiedByKeyboard)
        return std::nullopt;
    if (keyEventInDispatch)
        return std::nullopt;
    if (reduceMotion)
        return Motion::reduced();
    return animation;
}

}  // namespace ostrel::ActionBarRules
