#include "app/support/AppTestSupport.h"

#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/TargetCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

class ModelTrimTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Starts a model over a generated home of `messages` messages and lets its loading settle.
    void startOver(int messages, uint64_t seed)
    {
        home.generate(messages, true, seed);
        model = home.makeModel();
        model->start();
        home.settle();
    }

    // Opens `conversation` over all its dates on `plan` of the default target, and lets the
    // page's measuring settle.
    void openOnPlan(const Conversation& conversation, const PlanTier& plan)
    {
        model->select(conversation.id);
        home.settle();
        model->setTarget(TargetCatalog::shared().defaultTarget());
        model->setPlan(plan);
        model->setPreset(DatePreset::all);
        model->recompute();
        home.settle();
    }

    // The conversations of the home, the largest first.
    std::vector<Conversation> largestFirst() const
    {
        std::vector<Conversation> conversations = model->conversations();
        std::stable_sort(conversations.begin(), conversations.end(),
                         [](const Conversation& a, const Conversation& b) { return a.messageCount > b.messageCount; });
        return conversations;
    }

    ModelHome home;
    std::unique_ptr<AppModel> model;
};

// The largest conversations of a generated home, each too long for the small plans: a single
// Trim to Fit, at the ratio the page has calibrated, leaves a payload that fits.
TEST_F(ModelTrimTest, OneTrimToFitLeavesAPayloadThatFits)
{
    startOver(5'000, 7);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    const ContextTarget chatGPT = TargetCatalog::shared().defaultTarget();
    const std::vector<PlanTier> plans = {chatGPT.conservativeTier(), PlanTier{"Small", 6'000}};

    int trimmed = 0;
    const std::vector<Conversation> conversations = largestFirst();
    for (size_t i = 0; i < std::min<size_t>(conversations.size(), 4); ++i)
        for (const PlanTier& plan : plans) {
            const Conversation& conversation = conversations[i];
            SCOPED_TRACE(conversation.displayName + " on " + plan.plan);
            openOnPlan(conversation, plan);
            ASSERT_TRUE(model->meter());
            ASSERT_TRUE(model->timeline());
            if (model->meter()->fitsPaste())
                continue;
            const double ratio = FitEstimate::calibrate(model->fitInputs(), *model->timeline()).value_or(1);
            ASSERT_TRUE(model->fitIsCurrent());
            ASSERT_TRUE(model->trimToFit(ratio)) << "a conversation over the limit has a shorter range";
            EXPECT_FALSE(model->fitIsCurrent()) << "the fit before the trim is not its answer";
            home.settle();
            EXPECT_TRUE(model->fitIsCurrent());
            ++trimmed;
            EXPECT_EQ(model->preset(), DatePreset::custom);
            ASSERT_TRUE(model->meter());
            EXPECT_TRUE(model->meter()->fitsPaste())
                << model->meter()->tokens << " tokens against a limit of " << pasteLimit(model->meter()->window);
            EXPECT_GT(model->meter()->messageCount, 0);
        }
    EXPECT_GE(trimmed, 4) << "the home's largest conversations should be too long for these plans";
}

// A render of the page that begins while the trim measures (the opening's last part, a topic)
// does not lose the trim: it is measured again once the page is at rest, and then done.
TEST_F(ModelTrimTest, ATrimOutlivesARenderThatBeginsWhileItMeasures)
{
    startOver(5'000, 7);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    const Conversation largest = largestFirst().front();
    openOnPlan(largest, PlanTier{"Small", 6'000});
    ASSERT_TRUE(model->meter() && model->timeline());
    ASSERT_FALSE(model->meter()->fitsPaste());
    const double ratio = FitEstimate::calibrate(model->fitInputs(), *model->timeline()).value_or(1);

    ASSERT_TRUE(model->trimToFit(ratio));
    model->recompute();  // begins while the trim's measuring runs
    home.settle();
    EXPECT_FALSE(model->trimInFlight());
    EXPECT_EQ(model->preset(), DatePreset::custom) << "the trim was dropped";
    ASSERT_TRUE(model->meter());
    EXPECT_TRUE(model->meter()->fitsPaste());
    EXPECT_TRUE(model->fitIsCurrent());

    // A command given right after the trim (Trim to Fit, then Copy) acts on the trimmed page.
    model->setPreset(DatePreset::all);
    model->recompute();
    home.settle();
    const std::string whole = model->payloadText();
    home.clipboard = MemoryClipboard();
    ASSERT_TRUE(model->trimToFit(ratio));
    model->whenSelectionCurrent([&] { model->perform(PendingExport::copy(), false); });
    EXPECT_EQ(home.clipboard.writes, 0) << "not before the trim has set its range";
    home.settle();
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_TRUE(home.clipboard.readText() == model->payloadText()) << "the trimmed payload is copied";
    EXPECT_NE(home.clipboard.readText().value_or(whole).size(), whole.size());
}

// Nothing to trim: a payload that fits, or a conversation without a timeline, changes nothing.
TEST_F(ModelTrimTest, AFittingPayloadIsLeftAlone)
{
    startOver(600, 3);
    EXPECT_FALSE(model->trimToFit(1)) << "nothing is open";
    const std::vector<Conversation> conversations = largestFirst();
    ASSERT_FALSE(conversations.empty());
    model->select(conversations.back().id);
    home.settle();
    model->setPlan(PlanTier{"Huge", 1'000'000});
    home.settle();
    ASSERT_TRUE(model->meter() && model->meter()->fitsPaste());
    const DatePreset before = model->preset();
    EXPECT_FALSE(model->trimToFit(1));
    home.settle();
    EXPECT_EQ(model->preset(), before);
}

}  // namespace
}  // namespace ostrel::test
