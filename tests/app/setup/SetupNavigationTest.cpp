/*
 * Drives SetupNavigation through replay, terms, first-run and access modes on a fake home whose
 * scheduler moves time by hand. Each test picks a mode with flow(), moves with advance() or go(),
 * and reads back the step, the page texts, the stored settings and the model's phase. The access
 * probe and the reduced flag are fixture fields read through lambdas, so a test can change them
 * while a navigation is alive.
 */
#include "app/setup/SetupNavigation.h"

#include "app/setup/FullDiskAccess.h"
#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Probe = MessagesAccess::AccessProbe;
using Kind = ModelPhase::Kind;

class SetupNavigationTest : public ::testing::Test {
protected:
    SetupNavigationTest()
    {
        // Set before makeModel(). This answer is separate from the fixture's own answer field, and
        // it is why a model that gets started ends in the noDatabase phase.
        home.probeAnswer = Probe::noDatabase;
        model = home.makeModel();
    }

    // Replaces the previous navigation, so a reference from an earlier call dangles after the next
    // one.
    SetupNavigation& flow(SetupMode mode)
    {
        navigation = std::make_unique<SetupNavigation>(mode, *model, access, home.scheduler, [this] { return reduced; });
        return *navigation;
    }

    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    Probe answer = Probe::denied;
    // The lambda reads answer at each probe, so changing the field later acts as the user granting
    // access.
    FullDiskAccess access{home.scheduler, home.access, [this] { return answer; }};
    bool reduced = false;
    // Declared last so it is destroyed first, before the model, access and scheduler it was built
    // on.
    std::unique_ptr<SetupNavigation> navigation;
};

TEST_F(SetupNavigationTest, AReplayWalksWelcomeAndTipAndEndsWithoutWritingAKey)
{
    model->setReplayWelcome(true);
    SetupNavigation& nav = flow(SetupMode::replay);
    EXPECT_EQ(nav.shown().primary, "Next");
    EXPECT_FALSE(nav.shown().showsBack);
    EXPECT_EQ(nav.page(), 0);
    nav.advance();
    EXPECT_EQ(nav.step(), SetupStep::tip);
    // page() is a fixed number per step, while current() is the position within this mode's steps:
    // the tip is page 4 but second in a replay.
    EXPECT_EQ(nav.page(), 4);
    EXPECT_EQ(nav.current(), 1);
    EXPECT_TRUE(nav.forward());
    EXPECT_TRUE(nav.shown().showsBack);
    EXPECT_EQ(nav.shown().primary, "Continue");
    nav.go(-1);
    EXPECT_EQ(nav.step(), SetupStep::welcome);
    EXPECT_FALSE(nav.forward());
    nav.go(-1);  // outside the steps: nothing
    EXPECT_EQ(nav.step(), SetupStep::welcome);
    // The first advance returns to the tip; the second leaves the last step, which ends the replay
    // and clears the model's flag.
    nav.advance();
    nav.advance();
    EXPECT_FALSE(model->replayWelcome());
    EXPECT_FALSE(home.settings.contains("onboarding.welcomeCompleted"));
}

TEST_F(SetupNavigationTest, TermsAloneWaitForBothBoxesAndOnlyAcceptTheTerms)
{
    model->completeWelcome();
    // The model already counts the welcome as done; removing the stored key lets the last check
    // show that accepting the terms does not write it again.
    home.settings.remove("onboarding.welcomeCompleted");
    SetupNavigation& nav = flow(SetupMode::terms);
    EXPECT_EQ(nav.dots(), 1);
    EXPECT_EQ(nav.step(), SetupStep::terms);
    EXPECT_FALSE(nav.shown().showsBack);
    EXPECT_FALSE(nav.shown().primaryEnabled);
    EXPECT_EQ(nav.shown().primaryTooltip, "Select both boxes to continue.");
    nav.setAgreedToDocs(true);
    // With one box ticked, advancing must leave the terms unaccepted.
    nav.advance();
    EXPECT_FALSE(model->legalAcceptedVersion());
    nav.setAcknowledgedPlatform(true);
    EXPECT_TRUE(nav.shown().primaryEnabled);
    EXPECT_EQ(nav.shown().primaryTooltip, "");
    nav.advance();
    EXPECT_EQ(model->legalAcceptedVersion(), "2026-06-16");
    EXPECT_EQ(home.settings.string("legal.acceptedVersion"), "2026-06-16");
    EXPECT_TRUE(home.settings.contains("legal.acceptedAt"));
    EXPECT_FALSE(home.settings.contains("onboarding.welcomeCompleted")) << "the welcome was done already";
}

TEST_F(SetupNavigationTest, AFirstRunReachesTheAccessPageByAgreeingAlone)
{
    home.access.setNeeded(true);
    SetupNavigation& nav = flow(SetupMode::firstRun);
    EXPECT_EQ(nav.shown().primary, "Get Started");
    nav.advance();
    EXPECT_EQ(nav.shown().primary, "Continue");
    nav.advance();
    EXPECT_EQ(nav.shown().primary, "Agree and Continue");
    nav.advance();  // boxes not ticked
    EXPECT_EQ(nav.step(), SetupStep::terms);
    nav.setAgreedToDocs(true);
    nav.setAcknowledgedPlatform(true);
    // Counting starts here, so the earlier moves are left out and agreeing must announce one
    // change.
    test::SignalCount moved(&nav, &SetupNavigation::stepChanged);
    nav.advance();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(nav.step(), SetupStep::access);
    // The local step stays at terms; the access page shows because the agreement is now stored,
    // not because the navigation stepped forward.
    EXPECT_EQ(nav.local(), SetupStep::terms);
    EXPECT_EQ(nav.page(), 3);
    EXPECT_EQ(nav.current(), 3);
    EXPECT_EQ(nav.dots(), 4);
    EXPECT_TRUE(nav.forward());
    EXPECT_EQ(home.settings.boolean("onboarding.welcomeCompleted"), true);
    const SetupNavigation::Page page = nav.shown();
    EXPECT_FALSE(page.showsBack);
    EXPECT_TRUE(page.showsAccessActions);
    EXPECT_EQ(page.actionsWidth, 640);
    EXPECT_EQ(page.title, "Allow access to chat.db");
    EXPECT_EQ(page.primary, "Show File");
}

TEST_F(SetupNavigationTest, AGrantOnTheAccessPageStartsTheModelAfterItsWait)
{
    struct Case {
        bool reduced;
        std::chrono::milliseconds wait;
    };
    for (const Case c : {Case{false, 900ms}, Case{true, 400ms}}) {
        reduced = c.reduced;
        // Both rounds share one access object and model, so polling, phase and answer are put back
        // before the second round.
        access.cancelPolling();
        model->setPhase(ModelPhase::of(Kind::needsAccess));
        answer = Probe::denied;
        SetupNavigation& nav = flow(SetupMode::access);
        nav.accessAppeared();
        EXPECT_FALSE(access.granted());
        answer = Probe::ok;
        home.scheduler.advance(1s);
        EXPECT_TRUE(access.granted());
        EXPECT_EQ(nav.shown().title, "You\u2019re in");
        EXPECT_EQ(nav.shown().primary, "");
        EXPECT_FALSE(nav.shown().showsAccessActions);
        // The wait runs from the moment the grant is noticed. With 900ms, the model is still
        // waiting at 1899ms after the page appeared and starts at 1900ms; with reduced set, the
        // limits are 1399ms and 1400ms.
        home.scheduler.advance(c.wait - 1ms);
        EXPECT_TRUE(model->phase().is(Kind::needsAccess));
        home.scheduler.advance(1ms);
        home.settle();
        EXPECT_TRUE(model->phase().is(Kind::noDatabase)) << model->phase().text();
        nav.accessDisappeared();
    }
}

TEST_F(SetupNavigationTest, AGrantWhileAnotherStepShowsStartsNothing)
{
    model->setPhase(ModelPhase::of(Kind::needsAccess));
    flow(SetupMode::firstRun);
    answer = Probe::ok;
    access.checkNow();
    // Two seconds is longer than either wait, so a start set off by this grant would have shown by
    // now.
    home.scheduler.advance(2s);
    EXPECT_TRUE(model->phase().is(Kind::needsAccess));
}

}  // namespace
}  // namespace ostrel
