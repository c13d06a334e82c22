#pragma once

// What the focused main window offers the menu commands: its find and search entry points,
// the timeline switch, Trim to Fit and review. An empty action disables the command that
// calls it. The page publishes a new value whenever one of them changes.

#include <functional>

namespace ostrel {

struct MainWindowActions {
    using Action = std::function<void()>;

    bool canFind = false;
    Action find;
    Action searchConversations;
    Action findNext;
    Action findPrevious;
    Action useSelectionForFind;
    bool timelineShown = false;
    Action toggleTimeline;
    Action trimToFit;
    Action review;
};

}  // namespace ostrel
