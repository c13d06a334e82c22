#pragma once

// The right-hand column of the main window: the open conversation's page (the contacts
// notice, the transcript card with its floating header, find bar, notices and action bar,
// and the inspector column), or a placeholder while no page is open. It keeps the reading
// page current and publishes the window's commands about the transcript.

#include "app/reading/ControlMark.h"
#include "app/reading/PageToolbar.h"
#include "app/reading/ReadingDocumentStore.h"
#include "app/reading/TranscriptMode.h"

#include "app/platform/Scheduler.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace ostrel {

class AppModel;
class Clipboard;
class TranscriptSurface;
class TranscriptView;

class TranscriptDetail : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    // Views of other layers the page places; an empty slot leaves its place empty.
    struct Slots {
        Factory header;     // the floating page header over the card's top
        Factory findBar;    // under the header while find is open
        Factory actionBar;  // over the card's bottom
        Factory inspector;  // the column on the right while the inspector is shown
        // A notice card: symbol name, note, dismiss action.
        std::function<QWidget*(const QString& symbol, const QString& note, std::function<void()> dismiss,
                               QWidget* parent)>
            noticeCard;
    };

    // The window's find session, search field and timeline, owned by the shell and the page
    // header; absent hooks do nothing.
    struct Hooks {
        std::function<bool()> findIsOpen;
        std::function<void()> openFind;
        // Opens find without taking the keyboard.
        std::function<void()> showFind;
        std::function<void()> closeFind;
        std::function<std::string()> findQuery;
        std::function<void(bool forward)> stepFind;
        std::function<void(int64_t)> setFindAnchor;
        std::function<void(const std::string&, int64_t)> useForFind;
        std::function<void()> raiseSearchRequest;
        std::function<bool()> timelineExpanded;
        std::function<void()> toggleTimeline;  // un-compacts the header and flips the timeline
        // The page header follows the transcript's scroll: the offset, and whether the reader
        // moved it.
        std::function<void(double, bool)> scrolled;
        std::function<void()> resetChrome;
        std::function<bool()> canTrim;
        std::function<void()> trimToFit;       // posts the trim request for the page header
        std::function<bool()> tourShowsStep;
        // Draws the floating header's controls closer together on a short card, or not; on a
        // cramped one the header rests in its one line.
        std::function<void(QWidget* header, bool tight, bool cramped)> tightenHeader;
        // Called with each new page card of a loaded conversation and the page inside it: the
        // card the copy effect lifts its snapshot from, the page it veils meanwhile. The card
        // is null when only the page inside it is new (the text turned to its other form).
        std::function<void(QWidget* card, QWidget* page)> pageCard;
    };

    // The commands the window's menus call, as the shell's window actions take them.
    struct Commands {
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

    struct Services {
        Scheduler& scheduler;
        ReadingDocumentStore::Runner runner;
        Clipboard* clipboard = nullptr;
        TranscriptSurface* surface = nullptr;  // the window's handle on the transcript
    };

    static constexpr Scheduler::Duration spinnerDelay = std::chrono::milliseconds(300);
    static constexpr Scheduler::Duration reviewDelay = std::chrono::milliseconds(450);
    // The room after the transcript's last line: the bottom fade's height and a little air.
    static constexpr int bottomInset = 32;

    TranscriptDetail(AppModel& model, Services services, Slots places = {}, Hooks hooks = {}, QWidget* parent = nullptr);
    ~TranscriptDetail() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    TranscriptMode mode() const { return mode_; }
    void setMode(TranscriptMode mode);
    bool showsInspector() const { return showInspector_; }
    void setShowInspector(bool shown);
    // Takes up the mode and the inspector as the settings hold them now: the View menu writes
    // them from outside the page.
    void followSettings();
    // The next time the settings bring the inspector on screen, the keyboard goes into it,
    // from wherever it was: the inspector's own command (the View menu, its key) asks so.
    void keyboardIntoInspectorNext() { keyboardIntoInspectorAsked_ = true; }
    // The header reports its height; the transcript's top inset follows it.
    void setHeaderHeight(int height, bool atRest, bool foldedByUser);

    Commands commands();
    // A tour step came or went: while one shows, no redaction control stands over the text
    // (where the tour dims the page it would lie bright above it).
    void followTour();
    // `takeKeyboard` false: an opening leaves the keyboard where it is.
    void setFind(bool open, bool takeKeyboard = true);
    // The page's toolbar, while a page is built (for tests).
    PageToolbar* toolbar() const { return toolbar_; }
    void stepFind(bool forward);
    void openReview();
    // What Escape does now; nothing when it has nothing to close.
    std::function<void()> dismissTarget();

    // The page's reading store and the transcript view on screen (none in a placeholder).
    ReadingDocumentStore& reading() { return reading_; }
    TranscriptView* transcriptView() const { return transcript_; }
    QString placeholderTitle() const;

signals:
    void commandsChanged();
    void transcriptKeyFocusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool pageOnScreen() const;
    ReadingInputs readingInputs() const;
    void feedReading(bool appearing);
    void rebuild();
    // Turns the page's text to the other form in place: only the text is made again, so that
    // every other control, and the keyboard on one of them, stays as it is.
    void replaceTranscript();
    // The text's scroll bar at the column's trailing edge of `page`.
    void attachScrollBar(QWidget* page, QWidget* card);
    // Where on the page the keyboard is, so that a page made again (another mode, the inspector
    // shown or hidden) gives it back at the same place, or the nearest one that is still there.
    enum class KeyboardPlace { none, transcript, findButton, rawButton, inspectorButton, inspector, page };
    KeyboardPlace keyboardPlace() const;
    // `control`: where the keyboard stood among the page's own controls, for KeyboardPlace::page.
    void restoreKeyboard(KeyboardPlace place, const std::optional<ControlMark>& control);
    // Tells screen readers that the inspector came or went.
    void sayInspector();
    // Says which form of the transcript the page turned to.
    void sayMode();
    // The toolbar shows the page's mode and inspector, and only while a page is on screen.
    void followToolbar();
    // Shows `content` only after a short wait, so that a quick load flashes nothing.
    void showAfterAWait(QWidget* content);
    // The small spinner over the page's top while it is rendered again or a file is prepared.
    void followBusy();
    // Whether the page is being rendered again or a file of it prepared.
    bool working() const;
    // The transcript's inset under the floating header: its resting height unless folded by hand.
    int topInset() const;
    // The height the find bar adds under the header while it shows, with the gap above it.
    int findBarRoom() const;
    void refreshTranscript();
    void refreshNotices();
    struct ShownNotice;
    void followNotice(ShownNotice& shown, const std::optional<std::string>& wanted, int position, const QString& symbol,
                      std::function<void()> dismiss);
    void refreshTitle();
    QWidget* makePlaceholder();
    QWidget* makeLoadedPage();
    QWidget* makeBody();
    void applyInsets();
    void placeFindBar();

    AppModel& model_;
    Services services_;
    Slots slots_;
    Hooks hooks_;
    ReadingDocumentStore reading_;
    ReadingInputs lastInputs_;
    TranscriptMode mode_ = TranscriptMode::reading;
    bool showInspector_ = false;
    bool reviewOpenedInspector_ = false;
    // The inspector's command asked for the keyboard in it; the page made again for it puts it there.
    bool keyboardIntoInspectorAsked_ = false;
    bool keyboardIntoInspector_ = false;
    // The reader's own conversation while the model's selection is borrowed (Quick Copy, a
    // copy from the command line), kept until the borrow has put it back: the page's header
    // stays as the reader left it, folded or not, across the visit.
    std::optional<std::optional<std::string>> borrowedFrom_;
    bool transcriptKeyFocus_ = false;
    int restHeight_ = 150;
    int liveHeight_ = 150;
    bool foldedByUser_ = false;
    QStackedLayout* stack_;
    QWidget* content_ = nullptr;
    QString shape_;
    QVBoxLayout* notices_ = nullptr;
    // The notices on the page and the texts they were made with.
    struct ShownNotice {
        QPointer<QWidget> card;
        std::optional<std::string> text;
    };
    ShownNotice exportCard_;
    ShownNotice redactionCard_;
    TranscriptView* transcript_ = nullptr;
    QPointer<QWidget> scrollBar_;  // the text's scroll bar beside the card
    QWidget* inspector_ = nullptr;
    QPointer<QWidget> chrome_;  // the header and find bar over the card's top
    QPointer<QWidget> findBar_;
    QPointer<PageToolbar> toolbar_;
    QPointer<PageToolbar> keptToolbar_;  // between the page it leaves and the page it joins
    Scheduler::Handle spinner_;
    std::optional<Scheduler::Handle> busyWait_;
    Scheduler::Handle review_;
};

}  // namespace ostrel
