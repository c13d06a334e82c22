#pragma once

// The Quick Copy panel's state and actions, without widgets: the search and its highlight,
// the model's selection following the highlight, and the copy with its phases and hand-offs
// to the main window. Everything it starts belongs to one showing of the panel and ends
// with it, so nothing of a showing acts on the main window's restored conversation or on
// the next showing.

#include "app/quickcopy/QuickCopyPhase.h"

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/model/CopyQueue.h"
#include "app/model/OutputGate.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/conversations/ConversationSearch.h"
#include "ostrelkit/fit/DatePreset.h"
#endif

#include <QObject>

#ifndef Q_MOC_RUN
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

namespace ostrel {

class AppModel;

class QuickCopyFlow final : public QObject {
    Q_OBJECT
public:
    static constexpr size_t maxHits = 5;
    static constexpr std::chrono::milliseconds searchPause{80};
    static constexpr std::chrono::milliseconds selectPause{180};
    static constexpr std::chrono::milliseconds landPause{380};
    static constexpr std::chrono::milliseconds closePause{1100};
    static constexpr std::chrono::milliseconds composerPause{300};
    static constexpr std::chrono::seconds settleTimeout{12};

    struct Hooks {
        std::function<void()> close;                  // hides the panel
        std::function<void(bool showTimeline)> openMain;  // hands off to the main window
        std::function<void(const std::string&)> announce;
        std::function<bool()> reduceMotion;           // none: motion is not reduced
        // The queue the panel's copies share with the command line's; none: one of its own.
        std::shared_ptr<CopyQueue> copies;
    };

    QuickCopyFlow(AppModel& model, Hooks hooks, QObject* parent = nullptr);
    ~QuickCopyFlow() override;

    // ---- Showings
    // A new showing with `seed` in the search field: what the last one left is cleared.
    void begin(const std::string& seed);
    // The showing ended (the panel was hidden): everything it started stops.
    void end();
    bool isShowing() const { return showing_; }
    int session() const { return session_; }

    // ---- Search and highlight
    const std::string& query() const { return query_; }
    // The text whose hits are listed (a search runs off the GUI thread; until its hits
    // arrive the list and this text stay as they were).
    const std::string& debounced() const { return debounced_; }
    // A search for other text than the listed one is under way.
    bool searching() const { return searched_ != debounced_; }
    void setQuery(const std::string& query);
    const std::vector<ConversationSearch::Hit>& hits() const { return hits_; }
    int highlight() const { return highlight_; }
    void setHighlight(int index);
    // Moves the highlight by `step`, wrapping around; nothing without hits.
    void move(int step);
    const ConversationSearch::Hit* highlighted() const;
    // The model has taken over the highlighted conversation.
    bool ready() const;

    // ---- Copy
    QuickCopyPhase phase() const { return phase_; }
    int drops() const { return drops_; }
    // Return in the search field.
    void submit();
    void commit(bool keyboard);
    void redactAndCopy(bool keyboard);
    void copyAnyway(bool keyboard);
    // What a gate decision does to the panel.
    void show(const OutputGate::Decision& decision, bool keyboard);

    // ---- Choices and hand-offs
    // The hidden range keys; nothing when the preset is already that one.
    void choosePreset(DatePreset preset);
    // The hidden AI keys: the catalogue's targets by position from 0; nothing past the end.
    void chooseTarget(size_t index);
    // A composer item of the prompt menu: hands off, then runs `action` over the main window.
    void composeInMain(std::function<void()> action);
    // The prompt menu's item that manages prompts.
    void managePrompts();
    void openMain(bool showTimeline);

signals:
    // Something the panel shows changed.
    void changed();
    // A mouse copy goes ahead: the Copy button plays its small distill.
    void dropped();

private:
    // Where the highlight goes when new hits arrive.
    enum class Highlight { openConversation, first, kept };

    // Searches for `query`: a blank one at once, others on the pool. Only the newest search
    // of the current showing lists its hits; older ones are dropped when they arrive.
    void search(const std::string& query, Highlight highlight);
    void showHits(const std::string& query, std::vector<ConversationSearch::Hit> hits, Highlight highlight);
    void setPhase(QuickCopyPhase phase);
    void followHighlight();
    void land();
    // Runs `step` after `delay` while this showing lasts.
    Scheduler::Handle later(Scheduler::Duration delay, std::function<void()> step);
    // Waits for the model, then runs `step` if this showing still lasts and the model still
    // has the highlighted conversation open; otherwise the phase goes back to idle.
    void afterSettling(std::function<void()> step);
    bool stillOn(const std::string& id) const;
    // Copies the model's payload; false (after saying why) when the clipboard did not take it.
    bool copyNow();
    void cancelTasks();
    // Runs `action` when the copy queue comes to it, if this showing still lasts; the
    // queue moves on at `release()`, or when the showing ends.
    void queued(std::function<void()> action);
    void release();

    AppModel& model_;
    Hooks hooks_;
    bool showing_ = false;
    int session_ = 0;
    std::string query_;
    std::string debounced_;
    std::string searched_;
    int searchGeneration_ = 0;
    std::shared_ptr<const std::vector<Conversation>> conversations_;
    std::vector<ConversationSearch::Hit> hits_;
    int highlight_ = 0;
    QuickCopyPhase phase_ = QuickCopyPhase::idle;
    int drops_ = 0;
    std::optional<std::string> followedID_;
    std::string targetID_;
    size_t conversationCount_ = 0;
    Scheduler::Handle searchTask_;
    Scheduler::Handle followTask_;
    std::vector<Scheduler::Handle> tasks_;
    std::shared_ptr<CopyQueue> copies_;
    CopyQueue::Done release_;
};

}  // namespace ostrel
