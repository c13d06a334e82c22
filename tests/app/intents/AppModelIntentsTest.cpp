/*
 * Runs copies through IntentRunner over an AppModelIntents wrapped around a real, loaded model,
 * and checks what a copy leaves behind. SetUp puts the main window in a known place (first
 * conversation, last year) and picks a different conversation to copy, so that whatever the runner
 * borrows differs from what it must restore. The copy helper drives the fake home's clock until
 * the outcome arrives. The tests then let the home settle and compare selection, target, settings
 * or clipboard with values taken beforehand.
 */
#include "app/intents/AppModelIntents.h"
#include "app/intents/ConversationQuery.h"
#include "app/intents/IntentRunner.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// The runner over the real model of a generated home.
class AppModelIntentsTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base SetUp
        // comes back here. Without this check the lines below would go on with a model that may
        // not be ready.
        if (HasFatalFailure())
            return;
        model->completeWelcome();
        model->acceptLegal();
        // The generated history holds look-alike secrets; here the copy itself is the point.
        for (SecretCategory category : allSecretCategories)
            model->setDetector(category, false);
        // One conversation stays selected while another is copied. The check also guards the
        // search below: with a single conversation its range is empty, and min_element would
        // return end(), which must not be dereferenced.
        ASSERT_GE(model->conversations().size(), 2u);
        mainID = model->conversations().front().id;
        model->select(mainID);
        home.settle();
        // The tests copy with DatePreset::all, so a window on another range shows whether the
        // runner put the user's range back.
        model->setPreset(DatePreset::year);
        model->recompute();
        home.settle();
        ASSERT_EQ(model->preset(), DatePreset::year);
        // The shortest other conversation: it fits any AI's paste window.
        const auto shortest = std::min_element(model->conversations().begin() + 1, model->conversations().end(),
                                               [](const Conversation& a, const Conversation& b) {
                                                   return a.messageCount < b.messageCount;
                                               });
        // Kept by value, so it stays usable if the model rebuilds its list during a copy. Among
        // equal message counts min_element takes the first.
        other = *shortest;
        userTarget = model->target();
    }

    // Starts the copy and steps the clock until the callback has filled the outcome, giving up
    // after 600 steps. The IntentRunner is a temporary that is gone before the loop begins, so a
    // copy has to carry on without it.
    IntentRunner::CopyOutcome copy(DatePreset preset, std::optional<std::string> target)
    {
        std::optional<IntentRunner::CopyOutcome> outcome;
        IntentRunner(std::make_shared<AppModelIntents>(*model))
            .copy(other.id, preset, target, [&outcome](IntentRunner::CopyOutcome o) { outcome = std::move(o); });
        for (int i = 0; i < 600 && !outcome; ++i)
            home.advance(40ms, 40ms);
        EXPECT_TRUE(outcome) << "the copy never ended";
        // A copy that never ended has already failed the expectation; the substitute error gives
        // the caller a value to look at instead of an empty optional.
        return outcome.value_or(OstrelIntentError::of(OstrelIntentError::Kind::appNotReady));
    }

    std::string mainID;
    Conversation other;
    ContextTarget userTarget;
};

TEST_F(AppModelIntentsTest, ACopyLeavesThePayloadOnTheClipboardAndTheMainWindowAsItWas)
{
    const IntentRunner::CopyOutcome outcome = copy(DatePreset::all, "claude");
    const auto* copied = std::get_if<IntentRunner::Copied>(&outcome);
    // The streamed message is evaluated only when the assertion fails. That keeps std::get from
    // throwing on a successful outcome, which holds no error.
    ASSERT_TRUE(copied) << std::get<OstrelIntentError>(outcome).message();
    EXPECT_EQ(copied->name, ConversationQuery::shownName(other));
    EXPECT_EQ(copied->target, "Claude");
    ASSERT_TRUE(home.clipboard.readText());
    EXPECT_FALSE(home.clipboard.readText()->empty());

    // Work still queued when the outcome arrives runs now, so a late change to the selection,
    // range or target would be caught by the checks below.
    home.settle();
    EXPECT_EQ(model->selectedID(), mainID);
    EXPECT_EQ(model->preset(), DatePreset::year);
    EXPECT_EQ(model->target(), userTarget);
    EXPECT_FALSE(model->quickCopyReturn());
}

// A copy reads: whatever AI it borrows, the user's stored choice, and every other setting,
// is left as it was, also where nothing was stored yet.
TEST_F(AppModelIntentsTest, ACopyLeavesTheStoredAIAndPlanAsTheyWere)
{
    struct Case {
        const char* name;
        std::optional<std::string> storedTarget;  // chosen by the user before the copy
        std::optional<std::string> copyTarget;
    };
    const Case cases[] = {
        {"nothing stored, another AI", std::nullopt, "claude"},
        {"nothing stored, the same AI", std::nullopt, "chatgpt"},
        {"nothing stored, no AI given", std::nullopt, std::nullopt},
        {"a stored AI, another AI", "gemini", "claude"},
        {"a stored AI, an unknown AI", "gemini", "nobody"},
    };
    for (const Case& c : cases) {
        // Both keys go before each case, so a choice stored by an earlier case cannot pass for one
        // that this case expects to be absent.
        home.settings.remove("scope.targetID");
        home.settings.remove("scope.planName");
        if (c.storedTarget) {
            const auto& targets = model->catalog().targets;
            const auto found = std::find_if(targets.begin(), targets.end(),
                                            [&c](const ContextTarget& t) { return t.id == *c.storedTarget; });
            ASSERT_NE(found, targets.end()) << c.name;
            model->setTarget(*found);
            // The plan is set after the target, because a change of target can bring its own plan,
            // as it does in FakeIntentModel.
            model->setPlan(found->pasteTiers.back());
        }
        const ContextTarget target = model->target();
        const PlanTier plan = model->plan();
        const std::optional<std::string> storedID = home.settings.string("scope.targetID");
        const std::optional<std::string> storedPlan = home.settings.string("scope.planName");

        // The place as the window keeps it: every change of it is remembered.
        model->rememberPlace();
        const std::vector<std::string> keysBefore = home.settings.keys();
        std::map<std::string, std::optional<Settings::Data>> dataBefore;
        std::map<std::string, std::optional<std::string>> textBefore;
        for (const std::string& key : keysBefore) {
            // Each key is read through both getters, so a change that shows in only one of the two
            // forms is still noticed.
            dataBefore[key] = home.settings.data(key);
            textBefore[key] = home.settings.string(key);
        }

        const IntentRunner::CopyOutcome outcome = copy(DatePreset::all, c.copyTarget);
        ASSERT_TRUE(std::holds_alternative<IntentRunner::Copied>(outcome))
            << c.name << ": " << std::get<OstrelIntentError>(outcome).message();
        home.settle();
        EXPECT_EQ(home.settings.string("scope.targetID"), storedID) << c.name;
        EXPECT_EQ(home.settings.string("scope.planName"), storedPlan) << c.name;
        // Presence is checked apart from the value: where nothing was stored, a restore that
        // writes the former default back as a new key is a failure.
        EXPECT_EQ(home.settings.contains("scope.targetID"), storedID.has_value()) << c.name;
        EXPECT_EQ(home.settings.contains("scope.planName"), storedPlan.has_value()) << c.name;
        EXPECT_EQ(model->target(), target) << c.name;
        EXPECT_EQ(model->plan(), plan) << c.name;
        // The loop below visits only the keys that existed before, so this comparison is what
        // finds a key the copy added.
        EXPECT_EQ(home.settings.keys(), keysBefore) << c.name;
        for (const std::string& key : keysBefore) {
            EXPECT_EQ(home.settings.data(key), dataBefore[key]) << c.name << ": " << key;
            EXPECT_EQ(home.settings.string(key), textBefore[key]) << c.name << ": " << key;
        }
    }
}

TEST_F(AppModelIntentsTest, ACopyTheClipboardRefusedEndsWithTheModelsNotice)
{
    home.clipboard.takesWrites = false;
    // An unrelated notice is already showing. The outcome must carry the clipboard's own text and
    // not this older one.
    model->setExportNotice("Saved transcript.txt");
    const IntentRunner::CopyOutcome outcome = copy(DatePreset::all, std::nullopt);
    EXPECT_EQ(outcome, IntentRunner::CopyOutcome(
                           OstrelIntentError::clipboardMissed("Not copied. The clipboard did not take the text.")));
    home.settle();
    // The selection comes back on the failing path too.
    EXPECT_EQ(model->selectedID(), mainID);
}

}  // namespace
}  // namespace ostrel::test
