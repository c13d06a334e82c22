#include "app/setup/SetupFlow.h"
#include "app/setup/SetupString.h"

#include "app/model/AppModel.h"
#include "app/paper/QuietStage.h"
#include "app/setup/AccessDetail.h"
#include "app/setup/AskFirstDetail.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingRows.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupTexts.h"
#include "app/setup/TermsGateView.h"
#include "app/setup/WelcomeDetail.h"
#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/style/SecondaryGlassButton.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// One piece of work ahead per frame (of the animations' clock).
constexpr double frame = 0.016;
// How many frames after a change the flow starts working ahead (the first frames of a change
// paint the most), and how often it asks again whether a part still moving has come to rest.
constexpr int restCheck = 15;
// How often it asks whether the page's own parts have landed.
constexpr int landingCheck = 4;

}  // namespace

SetupFlow::SetupFlow(Mode mode, AppModel& model, SetupServices& services, QWidget* parent)
    : QWidget(parent), model_(model), services_(services),
      navigation_(new SetupNavigation(mode, model, services.access, services.scheduler, [] { return Motion::reduceMotion(); },
                                      this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* backKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (shown_.back && shown_.back->isVisible())
            navigation_->go(-1);
    });
    connect(navigation_, &SetupNavigation::stepChanged, this, &SetupFlow::changeStep);
    connect(navigation_, &SetupNavigation::changed, this, &SetupFlow::refreshState);
    connect(&model_, &AppModel::intentPromptIDChanged, this, &SetupFlow::refreshState);
    // The first page is laid out with the flow, before it has its size.
    auto* first = new OnboardingScaffold;
    layout->addWidget(first);
    Inputs inputs = inputsFor(navigation_->step());
    inputs.dotsBefore = inputs.dots;
    inputs.currentBefore = inputs.current;
    shown_ = build(inputs, first);
}

SetupFlow::~SetupFlow()
{
    // The pages go after the flow's own members; they no longer reach back into it.
    for (OnboardingScaffold* page : findChildren<OnboardingScaffold*>(Qt::FindDirectChildrenOnly))
        page->disconnect(this);
    // The poll follows the access page: it stops when the page goes.
    if (shown_.access)
        navigation_->accessDisappeared();
}

QAbstractButton* SetupFlow::primary() const
{
    return shown_.primary;
}

QAbstractButton* SetupFlow::back() const
{
    return shown_.back;
}

AccessDetail* SetupFlow::accessDetail() const
{
    return shown_.access;
}

SetupFlow::Mode SetupFlow::mode() const
{
    return navigation_->mode();
}

OnboardingScaffold* SetupFlow::pageBuiltAhead(SetupStep step) const
{
    const auto found =
        std::find_if(ahead_.begin(), ahead_.end(), [&](const Page& page) { return page.inputs.step == step; });
    if (found == ahead_.end() || found->stage != Stage::laidOut || !(found->inputs == inputsFor(step)))
        return nullptr;
    return found->page;
}

SetupFlow::Inputs SetupFlow::inputsFor(SetupStep step) const
{
    const std::vector<SetupStep> steps = navigation_->steps();
    const auto found = std::find(steps.begin(), steps.end(), step);
    Inputs inputs;
    inputs.step = step;
    const bool granted = services_.access.granted();
    if (step == SetupStep::access) {
        inputs.granted = granted;
        inputs.notYet = services_.access.notYet();
    }
    inputs.page = SetupNavigation::pageOf(step, navigation_->mode(), !steps.empty() && steps.front() == step, granted,
                                          navigation_->canAgree());
    inputs.dots = static_cast<int>(steps.size());
    inputs.current = found == steps.end() ? 0 : static_cast<int>(found - steps.begin());
    if (shown_.page) {
        inputs.dotsBefore = shown_.inputs.dots;
        inputs.currentBefore = shown_.inputs.current;
        inputs.size = shown_.page->size();
    }
    // What only one step's detail shows; the other pages stay as they are when it changes.
    if (step == SetupStep::ask)
        inputs.intent = model_.intentPromptID();
    if (step == SetupStep::terms) {
        inputs.agreedToDocs = navigation_->agreedToDocs();
        inputs.acknowledgedPlatform = navigation_->acknowledgedPlatform();
    }
    inputs.reduceMotion = Motion::reduceMotion();
    inputs.instant = Motion::instant();
    inputs.scheme = colorSchemeOf(this);
    return inputs;
}

QWidget* SetupFlow::makeDetail(const Inputs& inputs)
{
    switch (inputs.step) {
    case SetupStep::welcome:
        return new WelcomeDetail;
    case SetupStep::ask:
        return new AskFirstDetail(inputs.intent,
                                  [this](const std::optional<std::string>& id) { model_.setIntentPrompt(id); });
    case SetupStep::terms:
        return new TermsGateView(*navigation_, [this](const QUrl& url) { services_.open(url); });
    case SetupStep::access:
        return new AccessDetail(inputs.granted, inputs.notYet, services_.learnMore);
    case SetupStep::tip:
        return new ICloudRows(setupString("Already synced? You are all set."));
    }
    return nullptr;
}

void SetupFlow::describe(OnboardingScaffold& page)
{
    setSpokenName(page, page.title());
    setSpokenDescription(page, page.message());
}

SetupFlow::Page SetupFlow::begin(const Inputs& inputs, OnboardingScaffold* scaffold)
{
    ++pagesBuilt_;
    markAsDialog(scaffold);
    connect(scaffold, &OnboardingScaffold::picturesForgotten, this, [this, scaffold] {
        if (scaffold == shown_.page)
            workAheadIn(restCheck);
    });
    return Page{.inputs = inputs, .page = scaffold};
}

SetupFlow::Page SetupFlow::beginHidden(const Inputs& inputs)
{
    auto* scaffold = new OnboardingScaffold(this);
    scaffold->hide();
    scaffold->setGeometry(shown_.page->geometry());
    return begin(inputs, scaffold);
}

void SetupFlow::retire()
{
    navigation_->disconnect(this);
    model_.disconnect(this);
    ++generation_;
    if (pending_) {
        discard(*pending_);
        pending_.reset();
    }
}

void SetupFlow::discard(Page& page)
{
    // Never shown, it goes with the event loop's next pass, not in the frame of a click. Its
    // access card never started a poll; cut from the navigation, its late going cannot stop
    // the poll of an access page on screen by then.
    if (page.access)
        page.access->disconnect(navigation_);
    page.page->disconnect(this);
    page.page->deleteLater();
}

void SetupFlow::buildStage(Page& page)
{
    const Inputs& inputs = page.inputs;
    OnboardingScaffold* scaffold = page.page;
    switch (page.stage) {
    case Stage::begun:
        page.detail = makeDetail(inputs);
        if (page.detail)
            page.detail->setParent(scaffold);
        page.stage = Stage::detailed;
        break;
    case Stage::detailed: {
        // Texts, detail, dots and buttons; the illustration comes next.
        OnboardingScaffold::Content content;
        content.page = ostrel::page(inputs.step);
        content.forward = navigation_->forward();
        content.dots = inputs.dotsBefore;
        content.current = inputs.currentBefore;
        content.actionsWidth = inputs.page.actionsWidth;
        content.title = qs(inputs.page.title);
        content.message = qs(inputs.page.message);
        content.detail = page.detail;
        page.access = qobject_cast<AccessDetail*>(content.detail);
        scaffold->setContent(std::move(content));
        describe(*scaffold);
        makeActions(page);
        if (page.access) {
            connect(page.access, &AccessDetail::appeared, navigation_, &SetupNavigation::accessAppeared);
            connect(page.access, &AccessDetail::disappeared, navigation_, &SetupNavigation::accessDisappeared);
            connect(page.access, &QObject::destroyed, navigation_, &SetupNavigation::accessDisappeared);
        }
        page.stage = Stage::content;
        break;
    }
    case Stage::content: {
        const SetupScenes& scenes = services_.scenes;
        OnboardingScaffold::Hero hero;
        switch (inputs.step) {
        case SetupStep::welcome:
            hero = scenes.welcome;
            break;
        case SetupStep::ask:
            if (scenes.ask)
                hero = [make = scenes.ask, intent = inputs.intent](int height) { return make(height, intent); };
            break;
        case SetupStep::terms:
        case SetupStep::tip:
            hero = scenes.icloud;
            break;
        case SetupStep::access:
            if (scenes.lock)
                hero = [make = scenes.lock, granted = inputs.granted](int height) { return make(height, granted, true); };
            break;
        }
        if (hero)
            scaffold->setHero(std::move(hero));
        page.stage = Stage::hero;
        break;
    }
    case Stage::hero:
        // Laid out and polished now, so that showing it costs no more than its paint.
        scaffold->ensurePolished();
        scaffold->layout()->activate();
        page.stage = Stage::laidOut;
        break;
    case Stage::laidOut:
        break;
    }
}

void SetupFlow::finish(Page& page)
{
    while (page.stage != Stage::laidOut)
        buildStage(page);
}

SetupFlow::Page SetupFlow::build(const Inputs& inputs, OnboardingScaffold* scaffold)
{
    Page page = begin(inputs, scaffold);
    finish(page);
    return page;
}

void SetupFlow::makeActions(Page& built)
{
    const SetupNavigation::Page& page = built.inputs.page;
    QList<QWidget*> leading;
    QList<QWidget*> trailing;
    built.back = nullptr;
    built.primary = nullptr;
    if (page.showsBack) {
        auto* back = new SecondaryGlassButton(QStringLiteral("Back"));
        back->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft).toString(QKeySequence::NativeText));
        connect(back, &QAbstractButton::clicked, navigation_, [this] { navigation_->go(-1); });
        built.back = back;
        leading.append(back);
    }
    if (page.showsAccessActions) {
        auto* check = new SecondaryGlassButton(QStringLiteral("Check Again"));
        check->setToolTip(setupString("Already turned it on? Check now."));
        connect(check, &QAbstractButton::clicked, this, [this] { services_.access.checkNow(); });
        auto* relaunch = new SecondaryGlassButton(QStringLiteral("Relaunch"));
        relaunch->setToolTip(setupString("If macOS asked you to quit and reopen, this does it for you."));
        connect(relaunch, &QAbstractButton::clicked, this, [this] {
            if (services_.relaunch)
                services_.relaunch();
        });
        leading << check << relaunch;
    }
    QAbstractButton* defaultButton = nullptr;
    if (!page.primary.empty()) {
        auto* primary = new HeroButton(qs(page.primary), Color::brandAccent());
        connect(primary, &QAbstractButton::clicked, this, [this] {
            if (navigation_->step() == SetupStep::access)
                services_.show(model_.chatDB());
            else
                navigation_->advance();
        });
        built.primary = primary;
        defaultButton = primary;
        trailing.append(primary);
    } else if (built.inputs.step == SetupStep::access) {
        // The granted page's label in the shape of the main action, which takes no clicks.
        auto* opening = new HeroButton(QStringLiteral("Opening Ostrel"), Color::success());
        opening->setAttribute(Qt::WA_TransparentForMouseEvents);
        opening->setFocusPolicy(Qt::NoFocus);
        trailing.append(opening);
    }
    built.page->setActions(leading, trailing, defaultButton, page.actionsWidth);
    applyState(built);
}

void SetupFlow::applyState(Page& built)
{
    const SetupNavigation::Page& page = built.inputs.page;
    if (built.access)
        built.access->setStatus(built.inputs.granted, built.inputs.notYet);
    if (!built.primary)
        return;
    built.primary->setEnabled(page.primaryEnabled);
    built.primary->setToolTip(qs(page.primaryTooltip));
    // A disabled agreement stays in sight, faded.
    if (!page.primaryEnabled) {
        auto* faded = new QGraphicsOpacityEffect(built.primary);
        faded->setOpacity(0.45);
        built.primary->setGraphicsEffect(faded);
    } else {
        built.primary->setGraphicsEffect(nullptr);
    }
}

void SetupFlow::changeStep()
{
    // Whatever was asked before this change is for a page no longer on its way.
    ++generation_;
    scheduled_ = false;
    if (pending_) {
        // Clicked on before its page came: the half-built page is kept, it may be the next
        // click away.
        ahead_.push_back(std::move(*pending_));
        pending_.reset();
    }
    const Inputs inputs = inputsFor(navigation_->step());
    if (inputs.step == shown_.inputs.step) {
        // Back to the page still on screen before the other came: it stays as it is.
        refreshState();
        return;
    }
    const auto ready =
        std::find_if(ahead_.begin(), ahead_.end(), [&](const Page& page) { return page.inputs == inputs; });
    Page next;
    if (ready != ahead_.end()) {
        next = std::move(*ready);
        ahead_.erase(ready);
    } else {
        next = beginHidden(inputs);
    }
    // With no motion there are no frames to spare the work: the page comes at once.
    if (next.stage == Stage::laidOut || !isVisible() || Motion::instant()) {
        finish(next);
        showPage(std::move(next));
        return;
    }
    QElapsedTimer since;
    since.start();
    buildWithin(next, since);
    pending_ = std::move(next);
    pendingFrames_ = 0;
    // Not on the animations' next step: that one may come right after the click, within the
    // frame that paints it.
    waitForPending(2);
}

bool SetupFlow::buildWithin(Page& page, const QElapsedTimer& since)
{
    // One stage a frame, and the next ones while they come cheap: a stage's widgets cost as
    // much again in the events they post, handled later in the frame. The terms page's texts
    // and buttons take about 2.5 ms, a lighter page's whole build about 1 ms.
    constexpr qint64 share = 1'000'000;
    do
        buildStage(page);
    while (page.stage != Stage::laidOut && since.nsecsElapsed() < share);
    return page.stage == Stage::laidOut;
}

void SetupFlow::waitForPending(int frames)
{
    Motion::after(this, frame, [this, frames, generation = generation_] {
        if (generation != generation_)
            return;
        if (frames > 1)
            return waitForPending(frames - 1);
        pendingFrame();
    });
}

void SetupFlow::pendingFrame()
{
    if (!pending_)
        return;
    QElapsedTimer since;
    since.start();
    const SetupStep step = pending_->inputs.step;
    if (!(pending_->inputs == inputsFor(step))) {
        // Made for a window that has changed since the click: made again.
        discard(*pending_);
        pending_ = beginHidden(inputsFor(step));
    }
    // The slide starts on the second or third step of the animations after the click (16 to
    // 48 ms on, too soon to see). A page finished with little of the frame spent slides in at
    // once; one that took the frame's share slides in on the next step, whose work is then
    // the slide alone.
    constexpr qint64 slideRoom = 1'500'000;
    const bool last = ++pendingFrames_ >= 2;
    if (!last && pending_->stage != Stage::laidOut && !buildWithin(*pending_, since))
        return waitForPending(1);
    if (!last && since.nsecsElapsed() > slideRoom)
        return waitForPending(1);
    Page next = std::move(*pending_);
    pending_.reset();
    finish(next);
    showPage(std::move(next));
}

void SetupFlow::showPage(Page next)
{
    OnboardingScaffold* leaving = shown_.page;
    delete layout()->replaceWidget(leaving, next.page);
    next.page->setGeometry(leaving->geometry());
    const bool hadAccess = shown_.access != nullptr;
    shown_ = next;
    // The dots glide on from where the page before left them.
    next.page->setDots(next.inputs.dots, next.inputs.current);
    if (leaving->isVisible())
        next.page->takeOver(*leaving, this);
    // A focused control of the old page goes with it, and no other of that page takes its
    // focus: the keyboard moves on to the new page, where it starts. Entering the new page a
    // screen reader says its title and message, then that control.
    QWidget* focused = window()->focusWidget();
    const bool keyboardHere = focused != nullptr && leaving->isAncestorOf(focused);
    if (keyboardHere)
        focused->clearFocus();
    next.page->show();
    leaving->hide();
    if (keyboardHere || isVisible())
        takeKeyboard();
    if (hadAccess) {
        // The old card goes later; the poll stops now, as the page is gone.
        navigation_->accessDisappeared();
    }
    leaving->deleteLater();
    dropStalePages();
    // Work ahead waits out the first frames of the change, which paint the most.
    ++generation_;
    scheduled_ = false;
    workAheadIn(restCheck);
}

QWidget* SetupFlow::entryControl(const Page& page) const
{
    auto takes = [&page](QWidget* widget) {
        return widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
               widget->isVisibleTo(page.page) && widget->isEnabled();
    };
    if (auto* ask = qobject_cast<AskFirstDetail*>(page.page->detail())) {
        const QList<QAbstractButton*> cards = ask->cards();
        if (QAbstractButton* chosen = ask->chosenCard(); takes(chosen))
            return chosen;
        if (!cards.isEmpty() && takes(cards.front()))
            return cards.front();
    }
    if (takes(page.primary))
        return page.primary;
    for (QWidget* each = page.page->nextInFocusChain(); each != page.page; each = each->nextInFocusChain())
        if (page.page->isAncestorOf(each) && takes(each))
            return each;
    return nullptr;
}

void SetupFlow::takeKeyboard()
{
    if (!shown_.page)
        return;
    // Only the page on screen: the flow covers the window, so the keyboard anywhere else in
    // it (the conversation list behind) is on something nobody sees.
    QWidget* focused = window()->focusWidget();
    if (focused != nullptr && shown_.page->isAncestorOf(focused) && focused->isVisible())
        return;
    if (QWidget* to = entryControl(shown_))
        to->setFocus(Qt::OtherFocusReason);
}

void SetupFlow::refreshState()
{
    if (navigation_->step() != shown_.inputs.step)
        return;  // the step change builds a new page
    Inputs now = inputsFor(shown_.inputs.step);
    now.dotsBefore = shown_.inputs.dotsBefore;
    now.currentBefore = shown_.inputs.currentBefore;
    if (now == shown_.inputs) {
        // A change to another step's page: that page is built again.
        dropStalePages();
        workAheadIn(restCheck);
        return;
    }
    const Inputs was = shown_.inputs;
    shown_.inputs = now;
    // The page changes before it paints again.
    shown_.page->forgetPictures();
    OnboardingScaffold* page = shown_.page;
    if (was.step == SetupStep::access && now.granted != was.granted) {
        // Title, message, lock and buttons follow the grant; the card stays and updates.
        page->setTexts(qs(now.page.title), qs(now.page.message));
        describe(*page);
        if (services_.scenes.lock)
            page->setHero([make = services_.scenes.lock, granted = now.granted](int height) {
                return make(height, granted, true);
            });
        makeActions(shown_);
    } else {
        if (now.intent != was.intent) {
            if (auto* ask = qobject_cast<AskFirstDetail*>(page->detail()))
                ask->setSelected(now.intent);
            if (services_.scenes.askChoice && page->hero())
                services_.scenes.askChoice(page->hero(), now.intent);
        }
        page->setDots(now.dots, now.current);
        applyState(shown_);
    }
    dropStalePages();
    workAheadIn(restCheck);
}

std::vector<SetupStep> SetupFlow::neighbours() const
{
    const std::vector<SetupStep> steps = navigation_->steps();
    const auto found = std::find(steps.begin(), steps.end(), shown_.inputs.step);
    std::vector<SetupStep> near;
    if (found == steps.end())
        return near;
    // Forward first: it is the likelier click. The step after terms is the access step, which
    // the agreement brings in a first run.
    if (found + 1 != steps.end())
        near.push_back(*(found + 1));
    if (found != steps.begin() && shown_.inputs.page.showsBack)
        near.push_back(*(found - 1));
    return near;
}

void SetupFlow::dropStalePages()
{
    const std::vector<SetupStep> near = neighbours();
    for (auto page = ahead_.begin(); page != ahead_.end();) {
        const bool wanted = std::find(near.begin(), near.end(), page->inputs.step) != near.end();
        if (wanted && page->inputs == inputsFor(page->inputs.step)) {
            ++page;
            continue;
        }
        discard(*page);
        page = ahead_.erase(page);
    }
}

bool SetupFlow::heroAtRest() const
{
    auto* stage = qobject_cast<QuietStage*>(shown_.page->hero());
    return !stage || !stage->animating();
}

void SetupFlow::workAheadIn(int frames)
{
    if (!isVisible())
        return;
    if (scheduled_) {
        waitFrames_ = std::min(waitFrames_, frames);
        return;
    }
    scheduled_ = true;
    waitFrames_ = frames;
    nextFrame();
}

void SetupFlow::nextFrame()
{
    // Counted on the animations' clock, whatever drives the motion; the work then runs from
    // the event loop, after the frame the clock's step painted.
    Motion::after(this, frame, [this, generation = generation_] {
        if (generation != generation_)
            return;
        if (--waitFrames_ > 0)
            return nextFrame();
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_)
                workAhead();
        });
    });
}

void SetupFlow::workAhead()
{
    scheduled_ = false;
    if (!isVisible() || pending_)
        return;
    // Not while the page's own parts slide in: their frames paint the most.
    if (!shown_.page->atRest())
        return workAheadIn(landingCheck);
    dropStalePages();
    // The pages first, forward before back: they do not depend on the illustration, which
    // may still be moving.
    for (const SetupStep step : neighbours()) {
        auto found = std::find_if(ahead_.begin(), ahead_.end(), [&](const Page& page) { return page.inputs.step == step; });
        if (found == ahead_.end()) {
            ahead_.push_back(beginHidden(inputsFor(step)));
            found = ahead_.end() - 1;
        }
        if (found->stage != Stage::laidOut) {
            buildStage(*found);
            return workAheadIn(1);
        }
    }
    // Then the pictures of this page that the next one slides out, each part once it has come
    // to its place, the illustration once it has landed. A page no click leaves (the access
    // page) may keep moving (its spinner), so it is not pictured.
    if (neighbours().empty())
        return;
    if (shown_.page->pictureNextPart(heroAtRest()))
        return workAheadIn(1);
    if (!shown_.page->partsPictured())
        workAheadIn(restCheck);
}

void SetupFlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the page on screen, not on the window's content behind it.
    takeKeyboard();
    workAheadIn(restCheck);
}

void SetupFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Pages built ahead were made for the old size.
    dropStalePages();
    workAheadIn(restCheck);
}

OnboardingView::OnboardingView(AppModel& model, SetupServices& services, QWidget* parent)
    : SetupFlow(SetupMode::access, model, services, parent)
{
}

}  // namespace ostrel
