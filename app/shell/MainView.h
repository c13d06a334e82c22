#pragma once

// The main window's page once the model is ready: the conversation sidebar and the
// transcript page side by side, with the window-level work that belongs to neither: the
// settings request, the undo stack's hand-over, the warning layer, the live status label
// screen readers follow, the first conversation, and warming up the drip.

#include "app/shell/WindowShortcuts.h"

#include "app/reading/TranscriptDetail.h"
#include "app/reading/TranscriptSurface.h"

#include "app/platform/Scheduler.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QSplitter;
class QUndoStack;

namespace ostrel {

class AnnouncementLabel;
class AppModel;
class LabelAnnouncer;
class OverlayHost;
class PageChrome;
class Sidebar;
class TranscriptDetail;
enum class SettingsTab;

class MainView : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Opens the Settings window (at the tab the model stored), or raises it.
        std::function<void()> openSettings;
        // Loads the drip ahead of its first play.
        std::function<void()> prepareFeedback;
        // Gives the model this window's undo stack; the model registers redaction undo there.
        std::function<void(QUndoStack*)> handUndoStack;
        // The view settings were written here: every window follows them.
        std::function<void()> viewSettingsChanged;
    };

    static constexpr int sidebarMinimum = 240;
    static constexpr int sidebarIdeal = 280;
    static constexpr int sidebarMaximum = 360;
    static constexpr int detailMinimum = 520;
    static constexpr Scheduler::Duration feedbackDelay = std::chrono::seconds(1);

    MainView(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack, Hooks hooks, QWidget* parent = nullptr);
    ~MainView() override;

    WindowShortcuts& shortcuts() { return shortcuts_; }
    // The window's conversation list, and its page-header state that the detail page, the
    // header and the tour share.
    Sidebar* sidebar() const { return sidebar_; }
    PageChrome& chrome() const { return *chrome_; }
    QSplitter* splitter() const { return splitter_; }
    // The layer the sensitive-data warning is shown in, over the whole page.
    OverlayHost* warningSlot() const { return warningSlot_; }
    // The label the model's announcements go to.
    AnnouncementLabel* announcerLabel() const { return announcer_; }
    // The window's undo stack changed: hand the new one over.
    void setUndoStack(QUndoStack* undoStack);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void handleSettingsRequest();
    // The transcript page with the page's pieces in its places (MainViewDetail.cpp).
    TranscriptDetail* makeDetail();
    void placeActionBar(TranscriptDetail::Slots& places, TranscriptDetail::Hooks& detailHooks);
    // Shows the sensitive-data warning exactly while an output waits on it.
    void followWarning();
    void startUp();
    // The guided tour over this window.
    void layTourOverlay();
    // Speaks through this window's live status label, for the page's own views.
    std::function<void(const std::string&)> speaker() const;

    AppModel& model_;
    Scheduler& scheduler_;
    QUndoStack* undoStack_;
    Hooks hooks_;
    WindowShortcuts shortcuts_;
    PageChrome* chrome_;
    Sidebar* sidebar_;
    QSplitter* splitter_;
    OverlayHost* warningSlot_;
    AnnouncementLabel* announcer_;
    std::shared_ptr<LabelAnnouncer> speaking_;
    // The window's handle on its transcript: the page the copy effect captures.
    TranscriptSurface surface_;
};

}  // namespace ostrel
