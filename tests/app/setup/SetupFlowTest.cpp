#include "app/setup/SetupFlow.h"

#include "app/paper/SetupScenes.h"
#include "app/setup/AccessDetail.h"
#include "app/setup/AskFirstDetail.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/TermsGateView.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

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
    void rest()
    {
        for (int frame = 0; frame < 220; ++frame) {
            clock.advance(16);
            home.scheduler.advance(16ms);
            QCoreApplication::processEvents();
        }
    }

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

TEST_F(SetupFlowTest, ThePagesOneClickAwayAreBuiltOnceThePageOnScreenStandsStill)
{
    EXPECT_EQ(flow->pageBuiltAhead(SetupStep::ask), nullptr) << "built while the welcome page was still landing";
    rest();
    const QPointer<OnboardingScaffold> ask = flow->pageBuiltAhead(SetupStep::ask);
    ASSERT_NE(ask, nullptr);
    EXPECT_FALSE(ask->isVisible());
    EXPECT_EQ(ask->title().toStdString(), "What do you want to ask first?");

    press(QStringLiteral("Get Started"));
    EXPECT_EQ(flow->scaffold(), ask);
    for (int frame = 0; frame < 6; ++frame) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(flow->pageBuiltAhead(SetupStep::terms), nullptr) << "built while the page slid in";
    EXPECT_EQ(flow->pageBuiltAhead(SetupStep::welcome), nullptr) << "built while the page slid in";
    rest();
    EXPECT_NE(flow->pageBuiltAhead(SetupStep::terms), nullptr);
    EXPECT_NE(flow->pageBuiltAhead(SetupStep::welcome), nullptr);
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
                    detail->cards().at(1)->accessibleDescription() == QStringLiteral("Selected");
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

TEST_F(SetupFlowTest, TheAskPageShowsEachChoiceAsItIsMade)
{
    rest();
    press(QStringLiteral("Get Started"));
    rest();
    auto* detail = qobject_cast<AskFirstDetail*>(flow->scaffold()->detail());
    auto* scene = qobject_cast<AskScene*>(flow->scaffold()->hero());
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(scene, nullptr);
    struct Choice {
        int card;
        std::optional<QString> chosen;  // the card clicked again clears the choice
    };
    for (const Choice& choice : {Choice{1, QStringLiteral("tone")}, Choice{3, QStringLiteral("draft_reply")},
                                 Choice{3, std::nullopt}}) {
        detail->cards().at(choice.card)->click();
        EXPECT_EQ(scene->choice(), choice.chosen);
        for (int card = 0; card < detail->cards().size(); ++card)
            EXPECT_EQ(detail->cards().at(card)->accessibleDescription() == QStringLiteral("Selected"),
                      choice.chosen && card == choice.card)
                << "card " << card;
    }
}

}  // namespace
}  // namespace ostrel
