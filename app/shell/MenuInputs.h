#pragma once

// Everything the menu bar's titles and enabled states depend on, copied out of the model,
// the stored view settings, the focused main window and the services that may be absent,
// so that the menu state is a pure function of one plain value.

#include "app/model/ModelPhase.h"
#include "app/reading/TranscriptMode.h"
#include "app/shell/MainWindowActions.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class AppModel;
class Settings;

struct MenuInputs {
    // How the transcript page shows the conversation, stored under transcriptModeKey.
    enum class Mode { reading, raw };
    static constexpr std::string_view transcriptModeKey = ostrel::transcriptModeKey;
    static std::string_view rawValue(Mode mode);
    // The stored mode; a missing or unknown value reads as reading.
    static Mode storedMode(const Settings& settings);

    // Which entry points the focused main window offers; nothing while no main window is
    // the active window.
    struct Window {
        bool canFind = false;
        bool find = false;
        bool searchConversations = false;
        bool findNext = false;
        bool findPrevious = false;
        bool useSelectionForFind = false;
        bool timelineShown = false;
        bool toggleTimeline = false;
        bool trimToFit = false;
        bool review = false;

        static Window of(const MainWindowActions& actions);
        bool operator==(const Window&) const = default;
    };

    ModelPhase::Kind phase = ModelPhase::Kind::checking;
    // The Export All or What's New sheet is up over the main window.
    bool sheetUp = false;
    // The open conversation has at least one record.
    bool hasRecords = false;
    // The payload is measured and does not fit: the page's main action saves for upload.
    bool heroIsSave = false;
    std::string targetName;
    // The transcript selection maps to at least one redaction.
    bool selectionRedactable = false;
    bool unredactArmed = false;
    // The rendered transcript holds at least one flagged span.
    bool hasFlagged = false;
    // The sidebar holds a row the keys reached that has not opened yet.
    bool rowHeld = false;
    bool isRefreshing = false;
    bool onboardingComplete = false;
    bool replayWelcome = false;
    Mode mode = Mode::reading;
    bool showInspector = false;
    std::optional<Window> window;
    // Whether the focused main window's sidebar is shown; nothing without a split page.
    std::optional<bool> sidebarShown;
    // A guided tour step is on screen.
    bool tourStepShowing = false;
    // Services that arrive with later features; absent, their items stay disabled.
    bool quickCopyAvailable = false;
    // Whether the Quick Copy key can be had in this session: where the desktop gives no
    // application a global key, the key would reach Quick Copy only inside Ostrel's windows.
    bool quickCopyKeyWorks = true;
    bool whatsNewAvailable = false;
    bool canCheckForUpdates = false;

    // The model's share, the two stored view settings and the focused window's actions;
    // the rest stays at its default for the caller to fill in.
    static MenuInputs of(const AppModel& model, const Settings& settings,
                         const std::optional<MainWindowActions>& focused);

    // Shared guards of the items.
    bool conversationOpen() const { return phase == ModelPhase::Kind::ready && !sheetUp && hasRecords; }
    bool ready() const { return phase == ModelPhase::Kind::ready; }

    bool operator==(const MenuInputs&) const = default;
};

}  // namespace ostrel
