#include "app/support/AppTestSupport.h"
#include "app/support/ChoicesFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// A row the user reached and that opens a moment later is the conversation every command is
// for: the command opens it and acts once that conversation's own payload is on the page.
class ModelHeldSelectionTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GE(model->conversations().size(), 3u);
        for (size_t at = 0; at < 3; ++at) {
            ids.push_back(model->conversations().at(at).id);
            model->select(ids.back());
            home.settle();
            payloads.push_back(model->payloadText());
            ASSERT_FALSE(payloads.back().empty()) << ids.back();
        }
        ASSERT_NE(payloads[0], payloads[1]);
        model->select(ids[0]);
        home.settle();
        ASSERT_TRUE(model->isSettled());
    }

    std::vector<std::string> ids;
    std::vector<std::string> payloads;
};

TEST_F(ModelHeldSelectionTest, ACommandGivenWhileARowIsHeldOpensItAndActsOnItsPayload)
{
    struct Case {
        const char* name;
        std::function<void(AppModel&)> command;
    };
    const Case cases[] = {
        {"the output entry", [](AppModel& m) { m.perform(PendingExport::copy(), false); }},
        {"a command that waits for the page", [](AppModel& m) { m.whenSelectionCurrent([&m] { m.copyPayload(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->select(ids[0]);
        home.settle();
        home.clipboard = MemoryClipboard();
        model->holdSelection({ids[1], std::nullopt});
        c.command(*model);
        EXPECT_EQ(model->selectedID(), ids[1]) << "the held row opens first";
        EXPECT_EQ(home.clipboard.writes, 0) << "nothing is copied from the page it replaces";
        home.settle();
        EXPECT_EQ(home.clipboard.readText(), payloads[1]);
        EXPECT_EQ(home.clipboard.writes, 1);
        EXPECT_FALSE(model->heldSelection());
    }
}

TEST_F(ModelHeldSelectionTest, ACommandWaitsForThePageOfTheSelectionAndIsDroppedWhenTheUserMovesOn)
{
    int ran = 0;
    const auto count = [&] { ++ran; };

    model->whenSelectionCurrent(count);
    EXPECT_EQ(ran, 1) << "the page is the open conversation's: at once";

    model->select(ids[1]);
    model->whenSelectionCurrent([&] {
        ++ran;
        EXPECT_EQ(model->payloadText(), payloads[1]) << "run on the payload of the conversation it was given on";
    });
    EXPECT_EQ(ran, 1) << "the previous conversation's page is still shown";
    home.settle();
    EXPECT_EQ(ran, 2);

    model->select(ids[0]);
    model->whenSelectionCurrent(count);
    model->select(ids[2]);
    home.settle();
    EXPECT_EQ(ran, 2) << "given on a conversation the user left before its page came";
    EXPECT_FALSE(model->awaitsSelection());

    home.clipboard = MemoryClipboard();
    home.announcer.texts.clear();
    model->select(ids[1]);
    model->whenSelectionCurrent([&] {
        count();
        model->perform(PendingExport::copy(), false);
    });
    model->holdSelection({ids[2], std::nullopt, true});
    home.settle();
    EXPECT_EQ(ran, 2) << "the user reached another row before this one's page came";
    EXPECT_EQ(home.clipboard.writes, 0);
    EXPECT_FALSE(model->awaitsSelection());
    for (const std::string& said : home.announcer.texts)
        EXPECT_EQ(said.find("switched"), std::string::npos) << "a command the user walked away from goes without a word";
}

// Keys pressed faster than the page comes (Down, then Copy, then Find): every command runs, in
// the order given, on the row reached, each with the key press that gave it.
TEST_F(ModelHeldSelectionTest, CommandsGivenWhileThePageIsOnItsWayAllRunInOrder)
{
    struct Case {
        const char* name;
        bool held;  // reached by the keys and not yet opened, else opened and still on its way
    };
    for (const Case& c : {Case{"a held row", true}, Case{"a row opening", false}}) {
        SCOPED_TRACE(c.name);
        model->select(ids[0]);
        home.settle();
        home.clipboard = MemoryClipboard();
        if (c.held)
            model->holdSelection({ids[1], std::nullopt, true});
        else
            model->select(ids[1]);
        std::vector<std::string> ran;
        home.keyPress = true;
        model->whenSelectionCurrent([&] {
            ran.push_back("copy");
            model->perform(PendingExport::copy(), false);
        });
        home.keyPress = false;
        model->whenSelectionCurrent([&] {
            ran.push_back("find");
            EXPECT_EQ(model->selectedID(), ids[1]);
            EXPECT_TRUE(model->didCopy()) << "the copy given first has run";
        });
        EXPECT_TRUE(ran.empty()) << "nothing runs on the page it replaces";
        home.settle();
        EXPECT_EQ(ran, (std::vector<std::string>{"copy", "find"}));
        EXPECT_TRUE(home.clipboard.readText() == payloads[1]) << "the row reached is copied";
        EXPECT_TRUE(model->copiedByKeyboard());
        EXPECT_FALSE(model->awaitsSelection());
    }
}

// A command that fails ends its turn: its error reaches whoever ran the queue, and the
// commands given after it still run once the page is there.
TEST_F(ModelHeldSelectionTest, ACommandThatThrowsLetsTheNextOneRun)
{
    struct Failure : std::runtime_error {
        Failure() : std::runtime_error("the command failed") {}
    };
    model->select(ids[1]);
    std::vector<std::string> ran;
    model->whenSelectionCurrent([&] {
        ran.push_back("failing");
        throw Failure();
    });
    model->whenSelectionCurrent([&] { ran.push_back("next"); });
    EXPECT_THROW(home.settle(), Failure);
    home.settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"failing", "next"}));
    // And the queue takes commands as before.
    model->select(ids[2]);
    model->whenSelectionCurrent([&] { ran.push_back("later"); });
    home.settle();
    EXPECT_EQ(ran.back(), "later");
}

// What a waiting command does is told as the key press that gave it, not as whatever event
// is handled when its page comes.
TEST_F(ModelHeldSelectionTest, AWaitingCommandKeepsTheKeyPressThatGaveIt)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "a key" : "the pointer");
        model->select(ids[0]);
        home.settle();
        home.keyPress = byKey;
        model->holdSelection({ids[1], std::nullopt});
        model->whenSelectionCurrent([this] { model->perform(PendingExport::copy(), false); });
        home.keyPress = !byKey;
        home.settle();
        ASSERT_TRUE(model->didCopy());
        EXPECT_EQ(model->copiedByKeyboard(), byKey);
    }
    home.keyPress = false;
}

TEST_F(ModelHeldSelectionTest, ASelectionMadeElsewhereForgetsTheHeldRow)
{
    model->holdSelection({ids[1], std::nullopt});
    model->select(ids[2]);
    EXPECT_FALSE(model->openHeldSelection());
    home.settle();
    EXPECT_EQ(model->selectedID(), ids[2]);
}

// A copy asked for while a conversation's first read runs, with no page of another shown
// meanwhile, waits for that page rather than being refused as if there were nothing to copy.
TEST_F(ModelHeldSelectionTest, ACopyBeforeTheFirstReadEndsCopiesThatConversation)
{
    model->select(std::nullopt);
    home.settle();
    home.clipboard = MemoryClipboard();
    home.announcer.texts.clear();
    model->select(ids[1]);
    model->perform(PendingExport::copy(), false);
    home.settle();
    EXPECT_EQ(home.clipboard.readText(), payloads[1]);
    EXPECT_EQ(model->exportBlocker(), std::nullopt);
}

// The choice of an AI or a plan takes its turn among the page's commands: a copy given before
// it is judged by the choice it was given under, one given after it by the new choice. Being
// the user's setting, not the page's, the choice holds when the user goes on to another row
// before its turn: it is not dropped with that row's commands. A render of the open page for
// a change made before it holds it back for nothing: the choice measures that page as it lands.
using ModelChoicesTest = ChoicesTest;

TEST_F(ModelChoicesTest, AChoiceOfAIOrPlanTakesItsTurnAndHoldsWhenTheUserGoesOn)
{
    struct Choice {
        const char* name;
        std::function<void(AppModel&)> choose;
        std::function<bool(const AppModel&)> chosen;
    };
    const Choice choices[] = {
        {"an AI", [](AppModel& m) { m.chooseTarget(m.catalog().targets.at(1)); },
         [](const AppModel& m) { return m.target().id == "tiny"; }},
        {"a plan", [](AppModel& m) { m.choosePlan(m.target().pasteTiers.back()); },
         [](const AppModel& m) { return m.plan().plan == "Tiny"; }},
    };
    struct Then {
        const char* name;
        bool copyBefore = false;
        bool copyAfter = false;
        bool goOn = false;        // Down again before the row's page came
        bool sameRow = false;     // no Down: the open page renders a new range
    };
    const Then thens[] = {
        {"a copy given before", true, false, false, false},
        {"a copy given after", false, true, false, false},
        {"Down again", false, false, true, false},
        {"the open page rendering", false, false, false, true},
    };
    for (const Choice& choice : choices)
        for (const Then& then : thens) {
            SCOPED_TRACE(std::string(choice.name) + ", " + then.name);
            model->setTarget(model->catalog().targets.at(0));
            model->setPlan(roomyPlan());
            model->select(first);
            home.settle();
            home.clipboard = MemoryClipboard();
            home.announcer.texts.clear();

            if (then.sameRow) {
                model->setPreset(DatePreset::year);
                model->recompute();
                ASSERT_TRUE(model->isRenderingTranscript());
                choice.choose(*model);
                EXPECT_TRUE(choice.chosen(*model)) << "at once";
                home.settle();
                continue;
            }
            model->select(second);
            if (then.copyBefore)
                model->perform(PendingExport::copy(), false);
            choice.choose(*model);
            EXPECT_FALSE(choice.chosen(*model)) << "it waits for the page of the row reached";
            if (then.copyAfter)
                model->perform(PendingExport::copy(), false);
            if (then.goOn)
                model->select(first);
            home.settle();
            EXPECT_TRUE(choice.chosen(*model));
            EXPECT_FALSE(model->awaitsSelection());
            if (then.copyBefore)
                EXPECT_TRUE(home.clipboard.readText() == secondPayload) << "the copy given first";
            if (then.copyAfter) {
                EXPECT_EQ(home.clipboard.writes, 0);
                EXPECT_TRUE(model->exportBlocker()) << "too long for the choice made before it";
            }
            if (then.goOn) {
                EXPECT_EQ(model->selectedID(), first);
                for (const std::string& said : home.announcer.texts)
                    EXPECT_EQ(said.find("switched"), std::string::npos) << said;
            }
        }
}

}  // namespace
}  // namespace ostrel::test
