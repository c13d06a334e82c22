#pragma once

// The setup wizard: one step at a time in the onboarding scaffold, in one of the four
// modes, with each step's illustration, texts, detail and buttons. Everything it persists
// goes through the model; its own state is the navigation.

#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupRoute.h"
#include "app/style/ColorScheme.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace ostrel {

class AccessDetail;
class AppModel;
class OnboardingScaffold;
struct SetupServices;

class SetupFlow : public QWidget {
    Q_OBJECT
public:
    using Mode = SetupMode;

    SetupFlow(Mode mode, AppModel& model, SetupServices& services, QWidget* parent = nullptr);
    ~SetupFlow() override;

    Mode mode() const;
    SetupNavigation& navigation() const { return *navigation_; }
    // The page on screen. After a click to a page not yet built it stays for a frame or two
    // while the new page is finished, then the new one slides in.
    OnboardingScaffold* scaffold() const { return shown_.page; }
    // Whether a step change waits for its page to be finished before it slides in.
    bool changePending() const { return pending_.has_value(); }
    // The right-hand button of the step ("Get Started", "Agree and Continue"…).
    QAbstractButton* primary() const;
    QAbstractButton* back() const;
    AccessDetail* accessDetail() const;

    // The page built ahead for `step`, hidden until the step comes on screen; none when it is
    // not (wholly) built yet or what it shows has changed since.
    OnboardingScaffold* pageBuiltAhead(SetupStep step) const;
    // How many pages the flow has begun to build in its life, the one it opened with included.
    int pagesBuilt() const { return pagesBuilt_; }
    // Setup has ended while this flow still shows: it follows the model no more, and a page
    // on its way is dropped, so the page on screen and its keyboard stay as they are.
    void retire();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Everything a page's widgets are made from: a page built ahead is shown only while
    // these are still what a page built now would be made from.
    struct Inputs {
        SetupStep step = SetupStep::welcome;
        SetupNavigation::Page page;
        int dots = 0;
        int current = 0;
        // The dots as the page before shows them: a new page's dots glide on from there.
        int dotsBefore = 0;
        int currentBefore = 0;
        std::optional<std::string> intent;
        bool agreedToDocs = false;
        bool acknowledgedPlatform = false;
        bool granted = false;
        bool notYet = false;
        QSize size;
        bool reduceMotion = false;
        bool instant = false;  // pictures made at rest at once (the picture tool, tests)
        ColorScheme scheme = ColorScheme::light;
        bool operator==(const Inputs&) const = default;
    };
    // How far a page's build has come: each stage is a small piece of work, so that pages
    // built ahead take one stage per frame while the page on screen moves.
    enum class Stage { begun, detailed, content, hero, laidOut };
    struct Page {
        Inputs inputs;
        OnboardingScaffold* page = nullptr;
        Stage stage = Stage::begun;
        QPointer<QWidget> detail;  // made, not yet placed
        QPointer<QAbstractButton> primary;
        QPointer<QAbstractButton> back;
        QPointer<AccessDetail> access;
    };

    Inputs inputsFor(SetupStep step) const;
    Page begin(const Inputs& inputs, OnboardingScaffold* scaffold);
    // Begins a page, hidden in the place of the one on screen until its step comes.
    Page beginHidden(const Inputs& inputs);
    // Lets go of a page that was never shown.
    void discard(Page& page);
    // Takes `page` one stage further.
    void buildStage(Page& page);
    // Fills `page` with everything `inputs` make, at once.
    Page build(const Inputs& inputs, OnboardingScaffold* page);
    void finish(Page& page);
    void makeActions(Page& page);
    void applyState(Page& page);
    QWidget* makeDetail(const Inputs& inputs);

    // The step on screen changed: shows its page, the one built ahead when it still fits. A
    // page not yet built is finished over the next frames, a few stages in each, and slides
    // in after them, so that no frame both builds a page and starts its slide.
    void changeStep();
    // Runs stages of `page` until the frame's share of the work is spent; whether it is done.
    bool buildWithin(Page& page, const QElapsedTimer& since);
    // One frame of a pending change: the page finished further, or shown.
    void pendingFrame();
    void waitForPending(int frames);
    // Slides `next` in over the page on screen.
    void showPage(Page next);
    // Where the keyboard starts on `page`: the choice of a step that asks for one (the chosen
    // card, else the first), else its main button while it can be pressed, else its first
    // control.
    QWidget* entryControl(const Page& page) const;
    // Puts the keyboard on the page on screen unless it is there already.
    void takeKeyboard();
    // A screen reader meets each page as a dialog named by its title and described by its
    // message: entering it, it says both, then the control with the keyboard.
    static void describe(OnboardingScaffold& page);
    void refreshState();
    // The steps one click away from the one on screen.
    std::vector<SetupStep> neighbours() const;
    void dropStalePages();
    // Works ahead of the next click `frames` frames from now: builds the pages one click
    // away, then pictures the page on screen, one small piece per frame, so that a click
    // only swaps pages.
    void workAheadIn(int frames);
    void nextFrame();
    void workAhead();
    bool heroAtRest() const;

    AppModel& model_;
    SetupServices& services_;
    SetupNavigation* navigation_;
    Page shown_;
    // The page of a step change, still being finished before it slides in.
    std::optional<Page> pending_;
    int pendingFrames_ = 0;
    std::vector<Page> ahead_;
    bool scheduled_ = false;
    int waitFrames_ = 0;
    // Counts the step changes: work asked for before the last one is not done.
    int generation_ = 0;
    int pagesBuilt_ = 0;
};

// The access page the main window shows while access to chat.db is missing: the setup
// flow in its access mode.
class OnboardingView : public SetupFlow {
    Q_OBJECT
public:
    OnboardingView(AppModel& model, SetupServices& services, QWidget* parent = nullptr);
};

}  // namespace ostrel
