/*
 * Checks how the model reads its settings when it is made, and when its setters write them back,
 * send a signal or render. Stored values are put into a ModelHome before makeModel(), since they
 * are taken up at construction; later writes are seen through the home's write counter and the
 * model's render counters. Delayed work runs only when the test advances the home's scheduler, so
 * the timing checks are exact to the millisecond. The last test starts a model on generated data,
 * because rendering a payload needs an open conversation.
 */
#include "app/support/AppTestSupport.h"

#include "ostrelkit/fit/DetectionCache.h"

#include <gtest/gtest.h>

#include <variant>

namespace ostrel::test {
namespace {

// Holds only the home and makes no model, so that a test can store settings first. A new fixture
// object is built for each test, so no stored value passes from one to the next.
class ModelSettingsTest : public ::testing::Test {
protected:
    ModelHome home;
};

TEST_F(ModelSettingsTest, EmptySettingsGiveTheStartingValues)
{
    // The model is made but not started, which is why its phase is still checking and no page is
    // open.
    const auto model = home.makeModel();
    EXPECT_EQ(model->phase(), ModelPhase::checking());
    EXPECT_EQ(model->detail(), PageDetail{});
    EXPECT_EQ(model->preset(), DatePreset::all);
    EXPECT_FALSE(model->customRange());
    EXPECT_EQ(model->enabledDetectors(), SecretCategorySet::all());
    EXPECT_TRUE(model->enabledScrubbers().isEmpty());
    EXPECT_EQ(model->trim(), Transcript::TrimOptions::none);
    EXPECT_FALSE(model->anonymizeSpeakers());
    EXPECT_TRUE(model->mergeChangedMembership());
    EXPECT_TRUE(model->showSystemEvents());
    EXPECT_TRUE(model->whatsNewAutoAllowed());
    EXPECT_FALSE(model->whatsNewPending());
    EXPECT_FALSE(model->welcomeCompleted());
    EXPECT_FALSE(model->legalAcceptedVersion());
    EXPECT_FALSE(model->intentPromptID());
    EXPECT_FALSE(model->sparseBannerDismissed());
    EXPECT_FALSE(model->onboardingComplete());
    const ContextTarget& fallback = model->catalog().defaultTarget();
    EXPECT_EQ(model->target(), fallback);
    EXPECT_EQ(model->plan(), fallback.conservativeTier());
    // A model that stored its starting values would make a missing key look like a choice of the
    // user.
    EXPECT_EQ(home.settings.writeCount(), 0u) << "applying the settings writes nothing";
}

// One stored value per row; a value of another kind than the key's reads as missing.
TEST_F(ModelSettingsTest, EachKeyStoredMissingOrGarbled)
{
    using Stored = std::variant<bool, std::string, Settings::Data>;
    struct Case {
        const char* key;
        Stored stored;
        // Asks the finished model whether the row had the expected effect, so one table can cover
        // settings of different types.
        std::function<bool(const AppModel&)> holds;
    };
    const Settings::Data garbled{1, 2, 3};
    // The rows with a wrong kind of value expect the starting value, whichever that is: the text
    // "0" leaves mergeChangedMembership true, while garbled bytes leave anonymizeSpeakers false.
    // The welcomeCompleted row also expects whatsNewPending, since no seen version is stored
    // beside it.
    const std::vector<Case> cases{
        {"trim.dropAttachmentPlaceholders", true, [](const AppModel& m) { return m.trim().dropAttachmentPlaceholders; }},
        {"trim.dropAttachmentPlaceholders", std::string("yes"),
         [](const AppModel& m) { return !m.trim().dropAttachmentPlaceholders; }},
        {"trim.dropReactions", true, [](const AppModel& m) { return m.trim().dropReactions; }},
        {"transcript.anonymizeSpeakers", true, [](const AppModel& m) { return m.anonymizeSpeakers(); }},
        {"transcript.anonymizeSpeakers", garbled, [](const AppModel& m) { return !m.anonymizeSpeakers(); }},
        {"groups.mergeChangedMembership", false, [](const AppModel& m) { return !m.mergeChangedMembership(); }},
        {"groups.mergeChangedMembership", std::string("0"), [](const AppModel& m) { return m.mergeChangedMembership(); }},
        {"groups.showSystemEvents", false, [](const AppModel& m) { return !m.showSystemEvents(); }},
        {"onboarding.welcomeCompleted", true,
         [](const AppModel& m) { return m.welcomeCompleted() && m.whatsNewPending(); }},
        {"legal.acceptedVersion", std::string("2026-06-15"),
         [](const AppModel& m) { return m.legalAcceptedVersion() == "2026-06-15"; }},
        {"legal.acceptedVersion", true, [](const AppModel& m) { return !m.legalAcceptedVersion(); }},
        {"onboarding.intentPromptID", std::string("summarize"),
         [](const AppModel& m) { return m.intentPromptID() == "summarize"; }},
        {"onboarding.sparseBannerDismissed", true, [](const AppModel& m) { return m.sparseBannerDismissed(); }},
        {"sensitive.detector.ssn", false,
         [](const AppModel& m) {
             // Compares the whole set, so that switching one detector off is shown to leave the
             // others on.
             SecretCategorySet expected = SecretCategorySet::all();
             expected.remove(SecretCategory::ssn);
             return m.enabledDetectors() == expected;
         }},
        {"sensitive.detector.ssn", std::string("off"),
         [](const AppModel& m) { return m.enabledDetectors() == SecretCategorySet::all(); }},
        {"sensitive.scrubber.email", true,
         [](const AppModel& m) { return m.enabledScrubbers() == ScrubberCategorySet{ScrubberCategory::email}; }},
    };
    for (const Case& c : cases) {
        // A new home for each row, or the keys of earlier rows would still be stored.
        ModelHome fresh;
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // The branches have to be chosen at compile time: the lambda is built once for
                // each type, and a plain if would ask each build to compile the setters for the
                // other two types as well.
                if constexpr (std::is_same_v<T, bool>)
                    fresh.settings.setBoolean(c.key, value);
                else if constexpr (std::is_same_v<T, std::string>)
                    fresh.settings.setString(c.key, value);
                else
                    fresh.settings.setData(c.key, value);
            },
            c.stored);
        const auto model = fresh.makeModel();
        EXPECT_TRUE(c.holds(*model)) << c.key << " (case " << (&c - cases.data()) << ")";
    }
}

// The announcement is due when the seen version is missing or older than a limit that lies above
// 1.0.9 and no higher than 1.1. A later version such as 1.10 counts as seen.
TEST_F(ModelSettingsTest, WhatsNewIsDueByTheSeenVersion)
{
    struct Case {
        std::optional<std::string> seen;
        bool due;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, true}, {"1.1", false}, {"1.0.9", true}, {"1.10", false}, {"0.9", true}}) {
        ModelHome fresh;
        // Needed in each case: with empty settings the welcome is not completed and nothing is
        // pending, whatever version was seen.
        fresh.settings.setBoolean("onboarding.welcomeCompleted", true);
        if (c.seen)
            fresh.settings.setString("whatsNew.seenVersion", *c.seen);
        EXPECT_EQ(fresh.makeModel()->whatsNewPending(), c.due) << c.seen.value_or("<missing>");
    }
}

TEST_F(ModelSettingsTest, StoredTargetAndPlanAreRestoredOnlyTogether)
{
    const TargetCatalog& catalog = TargetCatalog::shared();
    const ContextTarget* other = nullptr;
    // Looks for a target that is not the default, so a restored one can be told from the fallback,
    // and that has several plans. The pointer refers into the shared catalogue, and the last match
    // is taken.
    for (const ContextTarget& target : catalog.targets)
        if (target.id != catalog.defaultTarget().id && target.pasteTiers.size() > 1)
            other = &target;
    ASSERT_NE(other, nullptr) << "the catalogue needs a second target with several plans";
    const PlanTier& lastPlan = other->pasteTiers.back();
    const ContextTarget& fallback = catalog.defaultTarget();

    struct Case {
        std::optional<std::string> targetID;
        std::optional<std::string> planName;
        const ContextTarget& target;
        PlanTier plan;
    };
    // A plan name counts only under a target that was found. An unknown or missing target ID
    // therefore gives the default target and its conservativeTier(), even with a plan name stored,
    // while a known target with a missing or unknown plan keeps the target and uses its own
    // conservativeTier().
    const std::vector<Case> cases{
        {other->id, lastPlan.plan, *other, lastPlan},
        {"no-such-target", lastPlan.plan, fallback, fallback.conservativeTier()},
        {other->id, std::nullopt, *other, other->conservativeTier()},
        {other->id, "no such plan", *other, other->conservativeTier()},
        {std::nullopt, lastPlan.plan, fallback, fallback.conservativeTier()},
    };
    for (const Case& c : cases) {
        ModelHome fresh;
        if (c.targetID)
            fresh.settings.setString("scope.targetID", *c.targetID);
        if (c.planName)
            fresh.settings.setString("scope.planName", *c.planName);
        const auto model = fresh.makeModel();
        EXPECT_EQ(model->target().id, c.target.id) << c.targetID.value_or("-") << " / " << c.planName.value_or("-");
        EXPECT_EQ(model->plan(), c.plan) << c.targetID.value_or("-") << " / " << c.planName.value_or("-");
    }
}

// The two kinds of setter differ on an equal value: a trim setter still writes and renders but
// sends no signal, while the others do nothing at all.
TEST_F(ModelSettingsTest, TrimSettersAlwaysWriteAndRenderOthersOnlyOnAChange)
{
    const auto model = home.makeModel();
    SignalCount trimSpy(model.get(), &AppModel::trimChanged);

    size_t writes = home.settings.writeCount();
    int renders = model->renderCount();
    model->setDropReactions(false);  // the value it has
    EXPECT_EQ(home.settings.writeCount(), writes + 1);
    EXPECT_EQ(model->renderCount(), renders + 1);
    EXPECT_EQ(trimSpy.count(), 0) << "an equal write notifies nobody";
    EXPECT_EQ(home.settings.boolean("trim.dropReactions"), false);

    // Both counters are read again, because the trim setter above has moved them.
    writes = home.settings.writeCount();
    renders = model->renderCount();
    // Each of these is the starting value on empty settings, so none of the five calls is a
    // change.
    model->setAnonymizeSpeakers(false);
    model->setShowSystemEvents(true);
    model->setDetector(SecretCategory::password, true);
    model->setScrubber(ScrubberCategory::phone, false);
    model->setMergeChangedMembership(true);
    EXPECT_EQ(home.settings.writeCount(), writes) << "unchanged values write no key";
    EXPECT_EQ(model->renderCount(), renders);

    SignalCount anonymizeSpy(model.get(), &AppModel::anonymizeSpeakersChanged);
    model->setAnonymizeSpeakers(true);
    model->setDetector(SecretCategory::ssn, false);
    model->setScrubber(ScrubberCategory::email, true);
    EXPECT_EQ(anonymizeSpy.count(), 1);
    EXPECT_EQ(home.settings.boolean("transcript.anonymizeSpeakers"), true);
    EXPECT_EQ(home.settings.boolean("sensitive.detector.ssn"), false);
    EXPECT_EQ(home.settings.boolean("sensitive.scrubber.email"), true);
    // One render for each of the three real changes. The base is still the count taken before the
    // five equal calls, so a late render from those would show here too.
    EXPECT_EQ(model->renderCount(), renders + 3);
}

TEST_F(ModelSettingsTest, OnboardingSettersAndTheTermsVersion)
{
    // The stored terms version differs from the one acceptLegal() writes, so onboarding stays
    // incomplete although the welcome is done.
    home.settings.setString("legal.acceptedVersion", "2026-06-15");
    home.settings.setBoolean("onboarding.welcomeCompleted", true);
    const auto model = home.makeModel();
    EXPECT_FALSE(model->onboardingComplete());
    model->acceptLegal();
    EXPECT_TRUE(model->onboardingComplete());
    EXPECT_EQ(home.settings.string("legal.acceptedVersion"), "2026-06-16");
    EXPECT_TRUE(home.settings.string("legal.acceptedAt"));

    model->setIntentPrompt("tone");
    EXPECT_EQ(home.settings.string("onboarding.intentPromptID"), "tone");
    // No prompt is expressed by removing the key, not by storing an empty text. The second model
    // made on the same home confirms that it then finds none.
    model->setIntentPrompt(std::nullopt);
    EXPECT_FALSE(home.settings.contains("onboarding.intentPromptID"));
    EXPECT_FALSE(home.makeModel()->intentPromptID());

    // Replaying the welcome is a state of the model alone: completing it ends the replay and
    // leaves the stored flag true.
    model->setReplayWelcome(true);
    model->completeWelcome();
    EXPECT_FALSE(model->replayWelcome());
    EXPECT_EQ(home.settings.boolean("onboarding.welcomeCompleted"), true);
}

TEST_F(ModelSettingsTest, SettingsTabIsWrittenThreeTimes)
{
    const auto model = home.makeModel();
    model->selectSettingsTab(SettingsTab::prompts);
    EXPECT_FALSE(home.settings.contains("prefs.selectedTab")) << "the writes run later";
    // Taken before the clock moves, so the three writes counted below are those the scheduler runs
    // within 300 milliseconds.
    const size_t before = home.settings.writeCount();
    home.scheduler.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(home.settings.writeCount(), before + 3);
    EXPECT_EQ(home.settings.string("prefs.selectedTab"), "prompts");
}

// Setting phase, preset, topic or records to the value already held sends no signal.
TEST_F(ModelSettingsTest, EqualWritesAreSilent)
{
    const auto model = home.makeModel();
    // The counters are attached before the setters run, and each watches one signal, so their sum
    // is zero only if none was sent.
    SignalCount phase(model.get(), &AppModel::phaseChanged);
    SignalCount preset(model.get(), &AppModel::presetChanged);
    SignalCount topic(model.get(), &AppModel::fillInTopicChanged);
    SignalCount records(model.get(), &AppModel::fullRecordsChanged);
    model->setPhase(ModelPhase::checking());
    model->setPreset(DatePreset::all);
    model->setFillInTopic("");
    // Holds on to the old cache, so it can be compared with its successor and asked whether it was
    // stopped.
    const auto cache = model->detections();
    // Replaces an empty list with an empty list: too little for a signal, but enough for a new
    // cache, as the next checks show.
    model->setFullRecords({});
    EXPECT_EQ(phase.count() + preset.count() + topic.count() + records.count(), 0);
    EXPECT_NE(model->detections(), cache) << "every records write replaces the detection cache";
    EXPECT_TRUE(cache->isStopped());
    // The first call is a real change and signals; the second is equal and does not, which leaves
    // the count at 1.
    model->setPreset(DatePreset::year);
    model->setPreset(DatePreset::year);
    EXPECT_EQ(preset.count(), 1);
}

}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// Each topic change starts the 0.25-second wait again, so a burst of typing ends in a single
// render of the payload.
TEST(TopicObserverTest, TypingRendersThePayloadOnceAfterTheLastChange)
{
    ModelHome home;
    // The data must be there before the model starts, as start() and settle() bring in the
    // conversations that are selected from below.
    home.generate(200);
    const auto model = home.makeModel();
    model->start();
    home.settle();
    model->select(model->conversations().at(0).id);
    home.settle();
    ASSERT_FALSE(model->fullRecords().empty());
    const int renders = model->payloadRenderCount();
    model->setExportBlocker(std::string("blocked"));
    model->setFillInTopic("a");
    EXPECT_FALSE(model->exportBlocker()) << "a topic change clears the export blocker";
    // One second is well past the 0.25-second wait, so a render that was going to come would have
    // come by now.
    home.scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(model->payloadRenderCount(), renders) << "no fill-in prompt, no render";

    Prompt prompt;
    prompt.id = "find";
    prompt.body = "Find {topic}";
    // This flag makes the topic matter to the payload; without such a prompt the change above
    // rendered nothing.
    prompt.fillIn = true;
    model->setPrompt(prompt);
    EXPECT_TRUE(model->promptSelectionDecided());
    EXPECT_TRUE(model->promptPickedThisSession());
    // The changes come 100 milliseconds apart, less than the wait, so none of the first four gets
    // to render.
    for (const char* topic : {"d", "di", "din", "dinn", "dinner"}) {
        model->setFillInTopic(topic);
        home.scheduler.advance(std::chrono::milliseconds(100));
    }
    // Read after the typing, so whatever choosing the prompt rendered is already included. By now
    // 100 milliseconds have passed since the fifth change.
    const int afterPrompt = model->payloadRenderCount();
    // 100 + 149 = 249 milliseconds after the last change, one short of the wait; the single
    // millisecond further down completes the 250.
    home.scheduler.advance(std::chrono::milliseconds(149));
    EXPECT_EQ(model->payloadRenderCount(), afterPrompt);
    home.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(model->payloadRenderCount(), afterPrompt + 1) << "one render, 0.25 seconds after the fifth change";
    model->setFillInTopic("dinner");
    home.scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(model->payloadRenderCount(), afterPrompt + 1) << "the same text changes nothing";
}

}  // namespace
}  // namespace ostrel::test
