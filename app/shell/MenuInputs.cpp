/*
 * Takes a snapshot of the model, the stored view settings and the focused window's actions as one
 * comparable value. MenuState derives titles and enabled states from it, so nothing here changes
 * the model or the settings.
 */
#include "app/shell/MenuInputs.h"

#include "app/model/AppModel.h"
#include "app/page/ActionBarRules.h"
#include "app/shell/ViewSettings.h"

#include "ostrelkit/platform/Settings.h"

namespace ostrel {

std::string_view MenuInputs::rawValue(Mode mode)
{
    // The View menu stores these strings and storedMode compares against "raw", so the two must
    // change together.
    return mode == Mode::raw ? "raw" : "reading";
}

MenuInputs::Mode MenuInputs::storedMode(const Settings& settings)
{
    return settings.string(transcriptModeKey) == "raw" ? Mode::raw : Mode::reading;
}

MenuInputs::Window MenuInputs::Window::of(const MainWindowActions& actions)
{
    // A callback is reduced to whether it is set, which lets two snapshots be compared with ==.
    return Window{
        .canFind = actions.canFind,
        .find = static_cast<bool>(actions.find),
        .searchConversations = static_cast<bool>(actions.searchConversations),
        .findNext = static_cast<bool>(actions.findNext),
        .findPrevious = static_cast<bool>(actions.findPrevious),
        .useSelectionForFind = static_cast<bool>(actions.useSelectionForFind),
        .timelineShown = actions.timelineShown,
        .toggleTimeline = static_cast<bool>(actions.toggleTimeline),
        .trimToFit = static_cast<bool>(actions.trimToFit),
        .review = static_cast<bool>(actions.review),
    };
}

MenuInputs MenuInputs::of(const AppModel& model, const Settings& settings,
                          const std::optional<MainWindowActions>& focused)
{
    MenuInputs inputs;
    inputs.phase = model.phase().kind;
    inputs.sheetUp = model.activeSheet().has_value();
    inputs.hasRecords = !model.fullRecords().empty();
    // MenuCommands::runConversation reads this again when the command runs, to choose between
    // download and copy.
    inputs.heroIsSave = ActionBarRules::heroIsSave(model);
    inputs.targetName = model.target().name;
    // Only asked with a selection: the title maps the selection through the render.
    inputs.selectionRedactable = model.selectionOutputRange().has_value() && model.redactButtonTitle().has_value();
    inputs.unredactArmed = model.armedUnredact().has_value();
    // The result pointer can be null, so it is tested before its marks are read; null counts as
    // nothing flagged.
    inputs.hasFlagged = model.renderedResult() != nullptr && !model.renderedResult()->highlightMarks().empty();
    inputs.rowHeld = model.heldSelection().has_value();
    inputs.isRefreshing = model.isRefreshing();
    inputs.onboardingComplete = model.onboardingComplete();
    inputs.replayWelcome = model.replayWelcome();
    inputs.mode = storedMode(settings);
    inputs.showInspector = ViewSettings::showInspector(settings);
    // Without a focused main window this stays empty, and MenuState then disables the items that
    // need a window entry point, such as Find.
    if (focused)
        inputs.window = Window::of(*focused);
    return inputs;
}

}  // namespace ostrel
