#include "app/setup/SetupFlow.h"

#include "app/paper/SetupScenes.h"
#include "app/setup/AccessDetail.h"
#include "app/setup/AskFirstDetail.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingDots.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/TermsGateView.h"
#include "app/paper/QuietStage.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Kind = ModelPhase::Kind;

// A first run on screen at the window's size, with the illustrations, its motion on clocks
// the test moves.
class SetupFlowTest : public ::testing::Test {
protected:
    SetupFlowTest()
    {
        model = home.makeModel();
        model->setPhase(ModelPhase::of(Kind::needsAccess));
        home.access.setNeeded(true);
        Motion::setInstant(false);
        flow = std::make_unique<SetupFlow>(SetupMode::firstRun, *model, services);
        flow->resize(1120, 740);
        flow->show();
        QCoreApplication::processEvents();
    }

    ~SetupFlowTest() override
    {
        flow.reset();
        Motion::setInstant(true);
    }

    // Frames of the animations and the pictures until everything on the page has come to rest.
    void rest() { frames(220); }

    // Presses the button of the page on screen that reads `text`.
    void press(const QString& text)
    {
        for (QAbstractButton* button : flow->scaffold()->findChildren<QAbstractButton*>()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button \"" << text.toStdString() << "\" on the page";
    }

    // `count` frames of the animations and the pictures.
    void frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            clock.advance(16);
            home.scheduler.advance(16ms);
            QCoreApplication::processEvents();
        }
    }

    // A new flow on screen, moved on by `clicks`, each once the page before stood still.
    void openAfter(const std::vector<const char*>& clicks)
    {
        flow = std::make_unique<SetupFlow>(SetupMode::firstRun, *model, services);
        flow->resize(1120, 740);
        flow->show();
        for (const char* click : clicks) {
            rest();
            press(QString::fromUtf8(click));
        }
    }

    TermsGateView* terms() const { return flow->scaffold()->findChild<TermsGateView*>(); }

    test::AnimationClock clock;
    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    FullDiskAccess access{home.scheduler, home.access, [] { return MessagesAccess::AccessProbe::denied; }};
    SetupServices services{.scheduler = home.scheduler, .access = access, .scenes = SetupScenes::paper(home.scheduler)};
    std::unique_ptr<SetupFlow> flow;
};

// Entering each page a screen reader meets a dialog named by the page's title, described by
// its message, with the step the dots show as a line of text in it.
TEST_F(SetupFlowTest, EachPageIsADialogNamedByItsTitleWithItsMessageAndStep)
{
    struct Case {
        const char* click;  // to come to the page; none for the first
        const char* title;
        const char* message;
    } cases[] = {
        {nullptr, "Give your AI the whole conversation",
         "Ostrel turns an iMessage thread into a clean transcript for your AI."},
        {"Get Started", "What do you want to ask first?", "Ostrel adds the matching prompt after the transcript."},
        {"Continue", "Before you start", "One tip, and two things to confirm."},
    };
    for (const Case& c : cases) {
        rest();
        if (c.click != nullptr)
            press(QString::fromUtf8(c.click));
        rest();
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(flow->scaffold());
        ASSERT_NE(page, nullptr) << c.title;
        EXPECT_EQ(page->role(), QAccessible::Dialog) << c.title;
        EXPECT_EQ(page->text(QAccessible::Name).toStdString(), c.title);
        EXPECT_EQ(page->text(QAccessible::Description).toStdString(), c.message) << c.title;
        QAccessibleInterface* dots = QAccessible::queryAccessibleInterface(flow->scaffold()->dots());
        EXPECT_EQ(dots->role(), QAccessible::StaticText) << c.title;
        EXPECT_EQ(dots->text(QAccessible::Name), QStringLiteral("Step %1 of %2")
                                                     .arg(flow->navigation().current() + 1)
                                                     .arg(flow->navigation().dots()))
            << c.title;
        EXPECT_TRUE(flow->scaffold()->dots()->isVisible()) << c.title;
    }
}

// The terms page's illustration moves longest (its dot travels from the phone to the laptop):
// the pages one click away are built, and the page's still parts pictured, while it moves.
TEST_F(SetupFlowTest, ThePagesOneClickAwayAreBuiltWhileTheIllustrationStillMoves)
{
    openAfter({"Get Started", "Continue"});
    auto* stage = qobject_cast<ICloudScene*>(flow->scaffold()->hero());
    ASSERT_NE(stage, nullptr);
    int frame = 0;
    while (!flow->scaffold()->partsPicturedButHero() && frame++ < 200)
        frames(1);
    EXPECT_TRUE(stage->animating()) << "the pages waited for the illustration to land";
    EXPECT_NE(flow->pageBuiltAhead(SetupStep::access), nullptr);
    EXPECT_NE(flow->pageBuiltAhead(SetupStep::ask), nullptr);
    EXPECT_FALSE(flow->scaffold()->partsPictured()) << "the moving illustration was pictured";
    rest();
    EXPECT_FALSE(stage->animating());
    EXPECT_TRUE(flow->scaffold()->partsPictured()) << "the illustration is pictured once it has landed";
}

// Clicks at every moment of a page's life: before any work ahead, while the next page is half
// built, once it is built with the illustration still moving, and at rest. Each shows the
// step's page whole, and a page begun ahead is finished, not built again.
TEST_F(SetupFlowTest, AnEarlyClickShowsThePageWholeAndBuildsNoneTwice)
{
    enum class Moment {
        twoFrames,  // before any work ahead
        halfBuilt,  // the page forward begun, not finished
        built,      // the page forward finished, the illustration still moving
        atRest,
    };
    struct Click {
        Moment when;
        const char* press;
        SetupStep to;
        const char* title;
    };
    const Click clicks[] = {
        {Moment::twoFrames, "Get Started", SetupStep::ask, "What do you want to ask first?"},
        {Moment::halfBuilt, "Continue", SetupStep::terms, "Before you start"},
        {Moment::built, "Back", SetupStep::ask, "What do you want to ask first?"},
        {Moment::twoFrames, "Back", SetupStep::welcome, "Give your AI the whole conversation"},
        {Moment::halfBuilt, "Get Started", SetupStep::ask, "What do you want to ask first?"},
        {Moment::built, "Continue", SetupStep::terms, "Before you start"},
        {Moment::halfBuilt, "Back", SetupStep::ask, "What do you want to ask first?"},
        {Moment::twoFrames, "Continue", SetupStep::terms, "Before you start"},
        {Moment::atRest, "Back", SetupStep::ask, "What do you want to ask first?"},
    };
    // A choice made before the clicks shows on every ask page, however early it is clicked to.
    model->setIntentPrompt(std::string("tone"));
    openAfter({});
    rest();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.press + std::string(" at moment ") + std::to_string(static_cast<int>(click.when)));
        const int atChange = flow->pagesBuilt();
        const auto moving = [&] {
            auto* stage = qobject_cast<QuietStage*>(flow->scaffold()->hero());
            return stage && stage->animating();
        };
        switch (click.when) {
        case Moment::twoFrames:
            frames(2);
            break;
        case Moment::halfBuilt:
            for (int frame = 0; frame < 300 && flow->pagesBuilt() == atChange; ++frame)
                frames(1);
            break;
        case Moment::built:
            for (int frame = 0; frame < 300 && !flow->pageBuiltAhead(click.to); ++frame)
                frames(1);
            // The terms page's illustration outlasts the work ahead.
            if (flow->navigation().step() == SetupStep::terms) {
                EXPECT_TRUE(moving()) << "the page was built only once the illustration had landed";
            }
            break;
        case Moment::atRest:
            rest();
            break;
        }
        // Work ahead begins with the page forward; back is begun after it.
        const bool back = std::string(click.press) == "Back";
        if (click.when == Moment::halfBuilt) {
            ASSERT_GT(flow->pagesBuilt(), atChange);
            if (!back) {
                EXPECT_EQ(flow->pageBuiltAhead(click.to), nullptr) << "not half built";
            }
        }
        const QPointer<OnboardingScaffold> before = flow->scaffold();
        const QString beforeTitle = before->title();
        const int built = flow->pagesBuilt();
        press(QString::fromUtf8(click.press));
        ASSERT_EQ(flow->navigation().step(), click.to);
        if (click.when == Moment::halfBuilt && !back) {
            EXPECT_EQ(flow->pagesBuilt(), built) << "the page begun ahead was built again";
        }
        if (click.when == Moment::built || click.when == Moment::atRest) {
            EXPECT_EQ(flow->pagesBuilt(), built) << "the page built ahead was built again";
            EXPECT_FALSE(flow->changePending()) << "a page built ahead slides in at once";
        }
        // A page not yet built is finished first; the page before stays whole meanwhile, and
        // the new one comes within three frames of the click.
        for (int frame = 0; frame < 3 && flow->changePending(); ++frame) {
            EXPECT_EQ(flow->scaffold(), before);
            EXPECT_TRUE(before->isVisible());
            EXPECT_EQ(before->title(), beforeTitle);
            frames(1);
        }
        ASSERT_FALSE(flow->changePending()) << "the page had not come three frames after the click";
        EXPECT_LE(flow->pagesBuilt(), built + 1);
        OnboardingScaffold* page = flow->scaffold();
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(!before || !before->isVisible());
        EXPECT_EQ(page->title().toStdString(), click.title);
        EXPECT_EQ(page->dots()->current(), flow->navigation().current());
        ASSERT_NE(page->hero(), nullptr) << "shown without its illustration";
        EXPECT_EQ(page->hero()->maximumHeight(), page->heroHeight());
        ASSERT_NE(flow->primary(), nullptr);
        EXPECT_TRUE(flow->primary()->isVisibleTo(page));
        if (click.to == SetupStep::ask) {
            auto* scene = qobject_cast<AskScene*>(page->hero());
            auto* detail = qobject_cast<AskFirstDetail*>(page->detail());
            ASSERT_TRUE(scene && detail);
            EXPECT_EQ(scene->choice(), QStringLiteral("tone"));
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(detail->cards().at(1))->state().checked);
        }
        if (click.to == SetupStep::terms) {
            EXPECT_NE(qobject_cast<ICloudScene*>(page->hero()), nullptr);
            EXPECT_NE(terms(), nullptr);
            EXPECT_FALSE(flow->primary()->isEnabled()) << "Agree and Continue before both boxes";
        }
    }
}

// Between an early click and its page's slide the page before is still on screen and takes
// input: what is done there goes to the step the click chose, and nothing is lost or shown
// half built.
TEST_F(SetupFlowTest, WhatHappensBeforeAnEarlyClicksPageComesIsKept)
{
    struct Case {
        const char* what;
        std::vector<const char*> before;  // clicks to the page the early click leaves
        const char* press;
        std::function<void()> meanwhile;
        std::function<void()> check;  // once everything has come to rest
    };
    QPointer<OnboardingScaffold> left;
    int built = 0;
    const auto single = [this] {
        // One page on screen, the others hidden.
        int visible = 0;
        for (auto* page : flow->findChildren<OnboardingScaffold*>(Qt::FindDirectChildrenOnly))
            visible += page->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1);
    };
    const std::vector<Case> cases{
        {"the next click on the page still on screen", {}, "Get Started",
         [this] { press(QStringLiteral("Get Started")); },
         [&] {
             EXPECT_EQ(flow->navigation().step(), SetupStep::terms);
             EXPECT_EQ(flow->scaffold()->title().toStdString(), "Before you start");
             ASSERT_NE(terms(), nullptr);
             EXPECT_NE(qobject_cast<ICloudScene*>(flow->scaffold()->hero()), nullptr);
             EXPECT_EQ(flow->scaffold()->dots()->current(), flow->navigation().current());
             single();
         }},
        {"Back before the page came", {"Get Started"}, "Continue", [this] { press(QStringLiteral("Back")); },
         [&] {
             EXPECT_EQ(flow->navigation().step(), SetupStep::ask);
             EXPECT_EQ(flow->scaffold(), left) << "the page on screen was replaced by itself";
             EXPECT_EQ(flow->scaffold()->dots()->current(), flow->navigation().current());
             // The terms page begun for the click is the one the next click shows; the
             // welcome page, one click back, is built ahead too.
             EXPECT_NE(flow->pageBuiltAhead(SetupStep::terms), nullptr);
             EXPECT_EQ(flow->pagesBuilt(), built + 2) << "a page was built again";
             single();
         }},
        {"a smaller window before the page came", {}, "Get Started", [this] { flow->resize(1120, 560); },
         [&] {
             EXPECT_EQ(flow->scaffold()->title().toStdString(), "What do you want to ask first?");
             QWidget* hero = flow->scaffold()->hero();
             ASSERT_NE(hero, nullptr);
             EXPECT_LT(flow->scaffold()->heroHeight(), 300);
             EXPECT_EQ(hero->maximumHeight(), flow->scaffold()->heroHeight());
             single();
         }},
        {"the window closed before the access page came", {"Get Started", "Continue"}, "Agree and Continue",
         [this] { flow.reset(); }, [&] { EXPECT_FALSE(access.holdsPoll()) << "a page never shown started the poll"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Clicked two frames after the page came, before anything ahead is built.
        openAfter(test.before);
        if (std::string(test.press) == "Agree and Continue") {
            terms()->docsBox()->click();
            terms()->platformBox()->click();
        }
        frames(2);
        left = flow->scaffold();
        built = flow->pagesBuilt();
        press(QString::fromUtf8(test.press));
        ASSERT_TRUE(flow->changePending());
        test.meanwhile();
        frames(3);
        rest();
        test.check();
    }
}

// Each click of a first run, forward and back, up to the agreement bringing the access page.
TEST_F(SetupFlowTest, AClickShowsThePageBuiltAheadAndBuildsNone)
{
    struct Click {
        const char* press;
        SetupStep to;
        const char* title;
    };
    const Click clicks[] = {
        {"Get Started", SetupStep::ask, "What do you want to ask first?"},
        {"Back", SetupStep::welcome, "Give your AI the whole conversation"},
        {"Get Started", SetupStep::ask, "What do you want to ask first?"},
        {"Continue", SetupStep::terms, "Before you start"},
        {"Back", SetupStep::ask, "What do you want to ask first?"},
        {"Continue", SetupStep::terms, "Before you start"},
        {"Agree and Continue", SetupStep::access, "Allow access to chat.db"},
    };
    for (const Click& click : clicks) {
        rest();
        if (click.to == SetupStep::access) {
            terms()->docsBox()->click();
            terms()->platformBox()->click();
            rest();
        }
        const QPointer<OnboardingScaffold> before = flow->scaffold();
        const QPointer<OnboardingScaffold> ahead = flow->pageBuiltAhead(click.to);
        ASSERT_NE(ahead, nullptr) << click.press;
        const int built = flow->pagesBuilt();
        press(QString::fromUtf8(click.press));
        EXPECT_EQ(flow->navigation().step(), click.to) << click.press;
        EXPECT_EQ(flow->pagesBuilt(), built) << click.press;
        ASSERT_EQ(flow->scaffold(), ahead) << click.press;
        EXPECT_TRUE(ahead->isVisible()) << click.press;
        EXPECT_TRUE(!before || !before->isVisible()) << click.press;
        EXPECT_EQ(flow->scaffold()->title().toStdString(), click.title);
        EXPECT_EQ(flow->scaffold()->dots()->current(), flow->navigation().current()) << click.press;
    }
    ASSERT_NE(flow->accessDetail(), nullptr);
    EXPECT_TRUE(access.holdsPoll()) << "the access page on screen polls";
}

// What a page built ahead shows was made before these changes; the click must show them.
TEST_F(SetupFlowTest, AChangeBeforeTheClickShowsOnTheNextPage)
{
    struct Change {
        const char* what;
        std::vector<const char*> before;  // clicks to the page the change happens on
        std::function<void(SetupFlow&, AppModel&)> change;
        const char* press;
        std::function<bool(SetupFlow&)> shown;
    };
    const std::vector<Change> changes{
        {"a prompt chosen elsewhere", {}, [](SetupFlow&, AppModel& app) { app.setIntentPrompt(std::string("tone")); },
         "Get Started",
         [](SetupFlow& shown) {
             auto* scene = qobject_cast<AskScene*>(shown.scaffold()->hero());
             auto* detail = qobject_cast<AskFirstDetail*>(shown.scaffold()->detail());
             return scene && scene->choice() == QStringLiteral("tone") && detail &&
                    QAccessible::queryAccessibleInterface(detail->cards().at(1))->state().checked;
         }},
        {"the documents agreed to", {"Get Started"},
         [](SetupFlow& shown, AppModel&) { shown.navigation().setAgreedToDocs(true); }, "Continue",
         [](SetupFlow& shown) {
             auto* terms = shown.scaffold()->findChild<TermsGateView*>();
             return terms && terms->docsBox()->isChecked() && !terms->platformBox()->isChecked();
         }},
        {"a smaller window", {}, [](SetupFlow& shown, AppModel&) { shown.resize(1120, 560); }, "Get Started",
         [](SetupFlow& shown) {
             QWidget* hero = shown.scaffold()->hero();
             return hero && shown.scaffold()->heroHeight() < 300 && hero->maximumHeight() == shown.scaffold()->heroHeight();
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        model->setIntentPrompt(std::nullopt);
        openAfter(change.before);
        rest();
        change.change(*flow, *model);
        rest();
        const int built = flow->pagesBuilt();
        press(QString::fromUtf8(change.press));
        EXPECT_TRUE(change.shown(*flow));
        EXPECT_EQ(flow->pagesBuilt(), built) << "the page was built again before the click";
    }
}

// The page on screen is pictured ahead for its slide out; a change to it before the click
// must not slide out as it looked before.
TEST_F(SetupFlowTest, APageThatChangesIsPicturedAgainBeforeItSlidesOut)
{
    struct Change {
        const char* what;
        std::vector<const char*> before;  // clicks to the page the change happens on
        std::function<void(SetupFlow&, AppModel&)> change;
    };
    const std::vector<Change> changes{
        {"a box ticked", {"Get Started", "Continue"},
         [](SetupFlow& shown, AppModel&) { shown.scaffold()->findChild<TermsGateView*>()->docsBox()->click(); }},
        {"a prompt chosen elsewhere", {"Get Started"},
         [](SetupFlow&, AppModel& app) { app.setIntentPrompt(std::string("find")); }},
        {"the pointer on a card", {"Get Started"},
         [](SetupFlow& shown, AppModel&) {
             QEvent enter(QEvent::Enter);
             QCoreApplication::sendEvent(qobject_cast<AskFirstDetail*>(shown.scaffold()->detail())->cards().at(2), &enter);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        openAfter(change.before);
        rest();
        ASSERT_TRUE(flow->scaffold()->partsPictured());
        change.change(*flow, *model);
        EXPECT_FALSE(flow->scaffold()->partsPictured());
        rest();
        EXPECT_TRUE(flow->scaffold()->partsPictured()) << "pictured again once it stood still";
    }
}

TEST_F(SetupFlowTest, TheAskPageShowsAndSpeaksEachChoiceAsItIsMade)
{
    rest();
    press(QStringLiteral("Get Started"));
    rest();
    auto* detail = qobject_cast<AskFirstDetail*>(flow->scaffold()->detail());
    auto* scene = qobject_cast<AskScene*>(flow->scaffold()->hero());
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(scene, nullptr);
    // A screen reader meets a named group of radio buttons, the chosen one checked.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(detail);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "What do you want to ask first?");
    for (QAbstractButton* card : detail->cards()) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::RadioButton);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(card)->state().checkable);
    }
    struct Choice {
        int card;
        std::optional<QString> chosen;  // the card clicked again clears the choice
    };
    for (const Choice& choice : {Choice{1, QStringLiteral("tone")}, Choice{3, QStringLiteral("draft_reply")},
                                 Choice{3, std::nullopt}}) {
        detail->cards().at(choice.card)->click();
        EXPECT_EQ(scene->choice(), choice.chosen);
        for (int card = 0; card < detail->cards().size(); ++card)
            EXPECT_EQ(bool(QAccessible::queryAccessibleInterface(detail->cards().at(card))->state().checked),
                      choice.chosen && card == choice.card)
                << "card " << card;
    }
}

// The keyboard starts on the page on screen, where the page's question is answered: the
// welcome's Get Started, the ask step's choices (which the arrow keys go round without
// leaving), the terms' first box.
TEST_F(SetupFlowTest, TheKeyboardStartsOnEachPageWhereItsQuestionIsAnswered)
{
    rest();
    QApplication::setActiveWindow(flow.get());
    ASSERT_NE(flow->primary(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), flow->primary()) << "the first page starts on Get Started";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    rest();
    auto* ask = qobject_cast<AskFirstDetail*>(flow->scaffold()->detail());
    ASSERT_NE(ask, nullptr) << "Return on Get Started goes on";
    const QList<QAbstractButton*> cards = ask->cards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(QApplication::focusWidget(), cards.front()) << "nothing chosen: the first choice";
    struct Move {
        Qt::Key key;
        int to;
    };
    int at = 0;
    for (const Move& move : {Move{Qt::Key_Down, 1}, Move{Qt::Key_Right, 2}, Move{Qt::Key_Down, 3},
                             Move{Qt::Key_Down, 0}, Move{Qt::Key_Up, 3}, Move{Qt::Key_Left, 2}}) {
        QTest::keyClick(QApplication::focusWidget(), move.key);
        EXPECT_EQ(QApplication::focusWidget(), cards[move.to]) << "from choice " << at << ", key " << move.key;
        at = move.to;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(model->intentPromptID(), std::optional<std::string>("find"));

    // Back and forth: the page built again starts on the choice made.
    press(QStringLiteral("Back"));
    rest();
    press(QStringLiteral("Get Started"));
    rest();
    ask = qobject_cast<AskFirstDetail*>(flow->scaffold()->detail());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), ask->cards().at(2)) << "the chosen card";

    // Return on a choice is the page's Continue, as in any dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    rest();
    ASSERT_NE(terms(), nullptr);
    auto* box = terms()->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), box) << "the terms start on their first box";
}

// Return on a focused button presses that button, not the page's default: Back goes back.
TEST_F(SetupFlowTest, ReturnOnAFocusedButtonPressesIt)
{
    openAfter({"Get Started", "Continue"});
    rest();
    QApplication::setActiveWindow(flow.get());
    struct Case {
        SetupStep from;
        SetupStep to;
    } cases[] = {{SetupStep::terms, SetupStep::ask}, {SetupStep::ask, SetupStep::welcome}};
    for (const Case& c : cases) {
        ASSERT_EQ(flow->navigation().step(), c.from);
        QAbstractButton* back = flow->back();
        ASSERT_NE(back, nullptr) << rawValue(c.from);
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Return);
        rest();
        EXPECT_EQ(flow->navigation().step(), c.to) << "Return on Back from " << rawValue(c.from);
    }
}

// A flow laid over a window's content (as the first-run gate and the welcome's replay lay it)
// takes the keyboard from the control behind it, which nobody sees any more.
TEST_F(SetupFlowTest, AFlowOverTheWindowTakesTheKeyboardFromTheContentBehind)
{
    flow.reset();
    QWidget window;
    auto* stack = new QStackedLayout(&window);
    auto* behind = new QLineEdit;
    stack->addWidget(behind);
    window.resize(1120, 740);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    behind->setFocus();
    ASSERT_TRUE(behind->hasFocus());
    model->setReplayWelcome(true);
    auto* over = new SetupFlow(SetupMode::replay, *model, services);
    stack->addWidget(over);
    stack->setCurrentWidget(over);
    rest();
    ASSERT_NE(over->primary(), nullptr);
    EXPECT_EQ(over->primary()->text(), QStringLiteral("Next"));
    EXPECT_EQ(QApplication::focusWidget(), over->primary());
}

}  // namespace
}  // namespace ostrel
