#include "app/setup/SetupFlow.h"
#include "app/setup/SetupString.h"

#include "app/model/AppModel.h"
#include "app/setup/AccessDetail.h"
#include "app/setup/AskFirstDetail.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingRows.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupTexts.h"
#include "app/setup/TermsGateView.h"
#include "app/setup/WelcomeDetail.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/style/SecondaryGlassButton.h"

#include <QGraphicsOpacityEffect>
#include <QShortcut>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

SetupFlow::SetupFlow(Mode mode, AppModel& model, SetupServices& services, QWidget* parent)
    : QWidget(parent), model_(model), services_(services),
      navigation_(new SetupNavigation(mode, model, services.access, services.scheduler, [] { return Motion::reduceMotion(); },
                                      this)),
      scaffold_(new OnboardingScaffold)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    auto* backKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (back_ && back_->isVisible())
            navigation_->go(-1);
    });
    connect(navigation_, &SetupNavigation::stepChanged, this, &SetupFlow::rebuild);
    connect(navigation_, &SetupNavigation::changed, this, &SetupFlow::refreshState);
    rebuild();
}

SetupFlow::~SetupFlow()
{
    // The poll follows the access page: it stops when the page goes.
    if (accessDetail_)
        navigation_->accessDisappeared();
}

QAbstractButton* SetupFlow::primary() const
{
    return primary_;
}

QAbstractButton* SetupFlow::back() const
{
    return back_;
}

AccessDetail* SetupFlow::accessDetail() const
{
    return accessDetail_;
}

SetupFlow::Mode SetupFlow::mode() const
{
    return navigation_->mode();
}

QWidget* SetupFlow::makeDetail(SetupStep step)
{
    switch (step) {
    case SetupStep::welcome:
        return new WelcomeDetail;
    case SetupStep::ask:
        return new AskFirstDetail(model_.intentPromptID(),
                                  [this](const std::optional<std::string>& id) { model_.setIntentPrompt(id); });
    case SetupStep::terms:
        return new TermsGateView(*navigation_);
    case SetupStep::access: {
        auto* detail = new AccessDetail(services_.access.granted(), services_.access.notYet(), services_.learnMore);
        accessDetail_ = detail;
        connect(detail, &AccessDetail::appeared, navigation_, &SetupNavigation::accessAppeared);
        connect(detail, &AccessDetail::disappeared, navigation_, &SetupNavigation::accessDisappeared);
        connect(detail, &QObject::destroyed, navigation_, &SetupNavigation::accessDisappeared);
        return detail;
    }
    case SetupStep::tip:
        return new ICloudRows(setupString("Already synced? You are all set."));
    }
    return nullptr;
}

void SetupFlow::rebuild()
{
    const SetupStep step = navigation_->step();
    const SetupScenes& scenes = services_.scenes;
    OnboardingScaffold::Hero hero;
    switch (step) {
    case SetupStep::welcome:
        hero = scenes.welcome;
        break;
    case SetupStep::ask:
        if (scenes.ask)
            hero = [this, make = scenes.ask](int height) { return make(height, model_.intentPromptID()); };
        break;
    case SetupStep::terms:
    case SetupStep::tip:
        hero = scenes.icloud;
        break;
    case SetupStep::access:
        if (scenes.lock)
            hero = [this, make = scenes.lock](int height) { return make(height, services_.access.granted(), true); };
        break;
    }
    const SetupNavigation::Page page = navigation_->shown();
    OnboardingScaffold::Content content;
    content.page = navigation_->page();
    content.forward = navigation_->forward();
    content.dots = navigation_->dots();
    content.current = navigation_->current();
    content.actionsWidth = page.actionsWidth;
    content.title = qs(page.title);
    content.message = qs(page.message);
    content.hero = std::move(hero);
    content.detail = makeDetail(step);
    built_ = step;
    builtGranted_ = services_.access.granted();
    scaffold_->setContent(std::move(content));
    refreshActions();
}

void SetupFlow::refreshActions()
{
    const SetupNavigation::Page page = navigation_->shown();
    QList<QWidget*> leading;
    QList<QWidget*> trailing;
    back_ = nullptr;
    primary_ = nullptr;
    if (page.showsBack) {
        auto* back = new SecondaryGlassButton(QStringLiteral("Back"));
        back->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft).toString(QKeySequence::NativeText));
        connect(back, &QAbstractButton::clicked, navigation_, [this] { navigation_->go(-1); });
        back_ = back;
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
        primary_ = primary;
        defaultButton = primary;
        trailing.append(primary);
    } else if (navigation_->step() == SetupStep::access) {
        // The granted page's label in the shape of the main action, which takes no clicks.
        auto* opening = new HeroButton(QStringLiteral("Opening Ostrel"), Color::success());
        opening->setAttribute(Qt::WA_TransparentForMouseEvents);
        opening->setFocusPolicy(Qt::NoFocus);
        trailing.append(opening);
    }
    scaffold_->setActions(leading, trailing, defaultButton, page.actionsWidth);
    refreshState();
}

void SetupFlow::refreshState()
{
    if (navigation_->step() != built_)
        return;  // the step change rebuilds everything
    const bool granted = services_.access.granted();
    const SetupNavigation::Page page = navigation_->shown();
    if (built_ == SetupStep::access && granted != builtGranted_) {
        // Title, message, lock and buttons follow the grant; the card stays and updates.
        builtGranted_ = granted;
        scaffold_->setTexts(qs(page.title), qs(page.message));
        if (services_.scenes.lock)
            scaffold_->setHero([make = services_.scenes.lock, granted](int height) { return make(height, granted, true); });
        refreshActions();
        return;
    }
    if (accessDetail_)
        accessDetail_->setStatus(granted, services_.access.notYet());
    scaffold_->setDots(navigation_->dots(), navigation_->current());
    if (primary_) {
        primary_->setEnabled(page.primaryEnabled);
        primary_->setToolTip(qs(page.primaryTooltip));
        // A disabled agreement stays in sight, faded.
        if (!page.primaryEnabled) {
            auto* faded = new QGraphicsOpacityEffect(primary_);
            faded->setOpacity(0.45);
            primary_->setGraphicsEffect(faded);
        } else {
            primary_->setGraphicsEffect(nullptr);
        }
    }
}

OnboardingView::OnboardingView(AppModel& model, SetupServices& services, QWidget* parent)
    : SetupFlow(SetupMode::access, model, services, parent)
{
}

}  // namespace ostrel
