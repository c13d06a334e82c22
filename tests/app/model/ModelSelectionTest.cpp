/*
 * Checks what opening, re-opening and closing a conversation does to the state the model holds:
 * the record list, redactions, preset, stored place and render counter. The fixture tests act
 * through the model's setters, and the outcome of a selection is checked only after home.settle(),
 * because its read finishes later than the select call. Expected values come from a second source,
 * such as a ConversationReader of the test's own or seconds worked out by hand. The two tests at
 * the end need no model: one tables the payload route, the other the speakers label.
 */
#include "app/support/AppTestSupport.h"

#include "app/model/PayloadRoute.h"

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/fit/DetectionCache.h"

#include <gtest/gtest.h>

#include <unicode/timezone.h>

#include <numeric>

#include <QObject>

namespace ostrel::test {
namespace {

// Gives each test a ready model with at least two conversations, so nth(0) and nth(1) exist. The
// tests also rely on the base set-up leaving a conversation open: one of them dereferences
// selectedID() before it selects anything.
class ModelSelectionTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so the failure has
        // to be asked for here before the model is used.
        if (HasFatalFailure())
            return;
        ASSERT_GE(model->conversations().size(), 2u);
    }
    const Conversation& nth(size_t index) const { return model->conversations().at(index); }

};

// A is nth(1) and B is nth(0). Both selections are made before settle() lets any read finish, so
// A's read is already out of date when its turn comes.
TEST_F(ModelSelectionTest, SelectingBBeforeAsReadEndsDropsA)
{
    int applied = 0;
    // Empty lists are not counted, so clearing the page between two reads cannot pass for an
    // applied read. The model is also the context object, which ends the connection with it.
    QObject::connect(model.get(), &AppModel::fullRecordsChanged, model.get(), [&] {
        if (!model->fullRecords().empty())
            ++applied;
    });
    model->select(nth(1).id);
    model->select(nth(0).id);
    home.settle();
    EXPECT_EQ(model->selectedID(), nth(0).id);
    EXPECT_TRUE(model->detail().is(PageDetail::Kind::loaded)) << "B's page is rendered";
    EXPECT_EQ(applied, 1) << "only B's read was applied";
    EXPECT_EQ(model->selectedNumber(), nth(0).primaryIdentifier);
}

TEST_F(ModelSelectionTest, TheOpenRecordsAreTheReadersAndOneListServesTheCacheAndTheIndex)
{
    // Each conversation in turn, then a read of the first dropped for the second: the page
    // holds what the reader reads, and the cache and the redaction index read that very list.
    std::vector<size_t> order(model->conversations().size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (const size_t index : order) {
        model->select(nth(index).id);
        home.settle();
        // A reader of the test's own, on the same database and labels, supplies the expected
        // records and skipped count.
        const ConversationReader::Read read =
            ConversationReader{*model->db(), model->resolvedLabels()}.read(nth(index), true);
        EXPECT_EQ(model->fullRecords(), read.records) << nth(index).id;
        EXPECT_EQ(model->selectedSkipped(), read.skipped) << nth(index).id;
        // The checks below are about one list being shared, which is of interest only when there
        // are records.
        if (read.records.empty())
            continue;
        EXPECT_EQ(model->detections()->sharedRecords(), model->sharedRecords()) << nth(index).id;
        ASSERT_TRUE(model->selectedMessages()) << nth(index).id;
        // Compares addresses, not contents: an equal copy would fail, because the index must read
        // the very list the page shows.
        EXPECT_EQ(&model->selectedMessages()->records(), &model->fullRecords()) << nth(index).id;
        EXPECT_TRUE(model->detail().is(PageDetail::Kind::loaded)) << nth(index).id;
    }
    // The same sharing must hold when a selection overtakes another; a cache or index left from
    // nth(0) would show up here.
    model->select(nth(0).id);
    model->select(nth(1).id);
    home.settle();
    const ConversationReader reader{*model->db(), model->resolvedLabels()};
    EXPECT_EQ(model->fullRecords(), reader.read(nth(1), true).records);
    EXPECT_EQ(model->detections()->sharedRecords(), model->sharedRecords());
    EXPECT_EQ(&model->selectedMessages()->records(), &model->fullRecords());
}

TEST_F(ModelSelectionTest, ReselectingKeepsRedactionsAndPresetResetsOnOpening)
{
    const std::string open = *model->selectedID();
    // A copy, since the model's own list is read again below and has to be compared with what it
    // was before.
    const auto records = model->fullRecords();
    ASSERT_FALSE(records.empty());
    RedactionSet set;
    set.add(Redaction{*records.front().guid, std::nullopt});
    // Committed, so saved: reading the conversation again installs its saved redactions.
    model->commitRedactions(set, "Redact");
    // Set without leaving the conversation, so the re-selection has a preset to reset while the
    // redactions stay.
    model->setPreset(DatePreset::year);

    model->select(open);
    home.settle();
    EXPECT_EQ(model->redactions(), set) << "re-selecting the open conversation keeps its redactions";
    EXPECT_EQ(model->preset(), DatePreset::all) << "a preset not restored for it resets";
    EXPECT_EQ(model->fullRecords(), records);

    // Picks whichever of the first two conversations is not open, so the test does not depend on
    // which one the set-up chose.
    model->select(nth(1).id == open ? nth(0).id : nth(1).id);
    home.settle();
    EXPECT_EQ(model->redactions(), RedactionSet()) << "another conversation starts without them";
}

TEST_F(ModelSelectionTest, SelectingNothingClosesThePageAndForgetsThePlace)
{
    // Without a stored place at the start, the checks that the keys are gone would pass without
    // proving anything.
    ASSERT_TRUE(home.settings.contains(LastPlaceStore::conversationKey));
    model->select(std::nullopt, std::string(""));
    home.settle();
    EXPECT_EQ(model->detail(), PageDetail{});
    EXPECT_FALSE(model->pendingFind()) << "an empty find seed sets nothing";
    EXPECT_FALSE(home.settings.contains(LastPlaceStore::conversationKey));
    EXPECT_FALSE(home.settings.contains(LastPlaceStore::presetKey));

    // An ID that is not in the list still becomes the selected one and keeps its find seed, but
    // the page stays empty.
    model->select(std::string("chat:not-listed"), std::string("dinner"));
    home.settle();
    EXPECT_EQ(model->detail(), PageDetail{});
    EXPECT_EQ(model->selectedID(), "chat:not-listed");
    EXPECT_EQ(model->pendingFind(), "dinner");
}

TEST_F(ModelSelectionTest, QuickCopyKeepsAPresetButNotACustomRange)
{
    // From here the model counts as borrowed. That changes the rule for opening a conversation:
    // the year preset survives the selection, where it would otherwise fall back to all.
    model->setQuickCopyReturn(QuickCopyReturn{model->selectedID(), DatePreset::all, std::nullopt});
    const size_t writes = home.settings.writeCount();
    model->setPreset(DatePreset::year);
    model->select(nth(1).id);
    home.settle();
    EXPECT_EQ(model->preset(), DatePreset::year);
    EXPECT_EQ(home.settings.writeCount(), writes) << "no place is remembered while Quick Copy borrows the model";

    // A custom range belongs to the conversation it was set on, so opening another one drops the
    // range and returns the preset to all, even in this state.
    model->setCustomRange(Date{1'600'000'000.0}, Date{1'600'100'000.0});
    model->select(nth(0).id);
    home.settle();
    EXPECT_EQ(model->preset(), DatePreset::all);
    EXPECT_FALSE(model->customRange());
}

TEST_F(ModelSelectionTest, ScopeBoundsCountBackFromTheNewestMessage)
{
    // The largest conversation, so that every preset has something to cut.
    size_t largest = 0;
    // The strict comparison keeps the first of several equally large conversations.
    for (size_t i = 0; i < model->conversations().size(); ++i)
        if (nth(i).messageCount > nth(largest).messageCount)
            largest = i;
    model->select(nth(largest).id);
    home.settle();
    const std::vector<MessageRecord>& records = model->fullRecords();
    ASSERT_GT(records.size(), 10u);
    // Dereferencing the span needs records, which the assertion above has made sure of.
    const DateRange span = *model->recordsSpan();

    struct Case {
        DatePreset preset;
        std::optional<double> days;
    };
    for (const Case& c : std::vector<Case>{{DatePreset::year, 365}, {DatePreset::sixMonths, 182},
                                           {DatePreset::ninetyDays, 90}, {DatePreset::thirtyDays, 30}}) {
        model->setPreset(c.preset);
        // The start is counted from the newest message, not from the current time. For thirtyDays
        // it lies 30 * 86,400 = 2,592,000 seconds before span.upper.
        const Date from{span.upper.unixSeconds - *c.days * 86'400};
        // The bounds never begin before the oldest message: if the conversation covers 20 days,
        // the 30-day preset starts at span.lower.
        const DateRange expected{std::max(from, span.lower), span.upper};
        EXPECT_EQ(model->activeBounds(), expected) << rawValue(c.preset);
        // A message dated exactly at the start is counted. The unclamped start gives the same
        // count as the clamped one, as no record is older than span.lower.
        const auto counted = std::count_if(records.begin(), records.end(),
                                           [&](const MessageRecord& record) { return record.date >= from; });
        EXPECT_EQ(model->messageCount(c.preset), counted) << rawValue(c.preset);
    }
    model->setPreset(DatePreset::all);
    EXPECT_FALSE(model->activeBounds());
    EXPECT_EQ(model->messageCount(DatePreset::all), static_cast<int64_t>(records.size()));
    model->setPreset(DatePreset::custom);
    EXPECT_FALSE(model->activeBounds()) << "custom without a range is everything";
    EXPECT_FALSE(model->messageCount(DatePreset::custom));
}

// With nothing open, the count is absent for each preset, which is different from a count of zero.
TEST_F(ModelSelectionTest, WithoutRecordsThereAreNoBounds)
{
    model->select(std::nullopt);
    home.settle();
    for (const DatePreset preset : allDatePresets) {
        model->setPreset(preset);
        EXPECT_FALSE(model->activeBounds()) << rawValue(preset);
        EXPECT_FALSE(model->messageCount(preset)) << rawValue(preset);
    }
}

TEST_F(ModelSelectionTest, ACustomRangeGivenBackwardsCoversBothWholeDays)
{
    // Days in UTC: 2024-03-01 12:00 and 2024-03-05 08:30.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    const Date first{1709294400.0};
    const Date last{1709627400.0};
    // The range is widened to whole days: 12:00 on the first day goes back 43,200 seconds to
    // midnight, and 08:30 on the last day goes forward to 23:59:59, one second before the next
    // day.
    const DateRange expected{Date{1709251200.0}, Date{1709683199.0}};
    for (const auto& [start, end] : std::vector<std::pair<Date, Date>>{{first, last}, {last, first}}) {
        // Leaves the custom preset before each round, and before the render count is taken, so
        // that only setCustomRange is measured.
        model->setPreset(DatePreset::all);
        const int renders = model->renderCount();
        model->setCustomRange(start, end);
        EXPECT_EQ(model->customRange(), expected);
        EXPECT_EQ(model->preset(), DatePreset::custom);
        EXPECT_EQ(model->activeBounds(), expected);
        // Range and preset both change, yet the payload is rendered once.
        EXPECT_EQ(model->renderCount(), renders + 1);
        const std::optional<LastPlace> place = model->lastPlace().restore(model->conversations());
        ASSERT_TRUE(place);
        EXPECT_EQ(place->customRange, expected);
    }
}

TEST_F(ModelSelectionTest, TargetAndPlanChoices)
{
    const TargetCatalog& catalog = model->catalog();
    const ContextTarget start = model->target();
    // The plan with the widest window; max_element returns the first one if several are equal.
    const PlanTier largest = *std::max_element(start.pasteTiers.begin(), start.pasteTiers.end(),
                                               [](const PlanTier& a, const PlanTier& b) { return a.window < b.window; });
    model->setPlan(largest);
    EXPECT_EQ(model->plan(), largest);
    EXPECT_EQ(home.settings.string("scope.planName"), largest.plan);

    // Only the name differs and the ID is the same, so the model treats it as the target it
    // already has: neither the plan nor the stored name changes.
    ContextTarget renamed = start;
    renamed.name = "Other name";
    model->setTarget(renamed);
    EXPECT_EQ(model->plan(), largest) << "the target already chosen keeps its plan";
    EXPECT_EQ(model->target().name, start.name);

    // Changing to a target with another ID gives up the chosen plan for that target's
    // conservativeTier(), and both keys are written. The first such target is enough.
    for (const ContextTarget& other : catalog.targets)
        if (other.id != start.id) {
            model->setTarget(other);
            EXPECT_EQ(model->plan(), other.conservativeTier());
            EXPECT_EQ(home.settings.string("scope.targetID"), other.id);
            EXPECT_EQ(home.settings.string("scope.planName"), other.conservativeTier().plan);
            break;
        }
}

TEST_F(ModelSelectionTest, RemeterKeepsTheMessageCount)
{
    model->setPayloadText("abcd");
    // Of these values only the message count, 42, may outlive remeter(); tokens, window and label
    // are worked out again from the payload text, target and plan.
    model->setMeter(TokenMeter{0, 0, "", 42, 0});
    model->remeter();
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(model->meter()->tokens, 2) << "four bytes are two tokens";
    EXPECT_EQ(model->meter()->messageCount, 42);
    EXPECT_EQ(model->meter()->window, model->plan().window);
    EXPECT_EQ(model->meter()->targetLabel, model->target().label(model->plan()));
    EXPECT_EQ(model->fitInputs().meter, model->meter());
}

TEST(PayloadRouteTest, RoadsByMeterAndPrompt)
{
    Prompt needle;
    needle.kind = PromptKind::needle;
    Prompt holistic;
    holistic.kind = PromptKind::holistic;
    // The label and the message count are the same in each case, so the route can depend only on
    // the three numbers and the prompt.
    const auto meter = [](int64_t tokens, int64_t window, int64_t api) {
        return std::optional<TokenMeter>(TokenMeter{tokens, window, "T", 1, api});
    };
    struct Case {
        std::optional<TokenMeter> meter;
        std::optional<Prompt> prompt;
        PayloadRoute expected;
    };
    // The border is 92 percent of the window: 92,000 of 100,000 fits and 92,001 does not. Above it
    // the prompt kind picks the road, but only if the third number is large enough; with 92,000
    // there, 92,001 tokens are over capacity. No meter counts as fitting, and a window of 0 fits
    // not even one token.
    const std::vector<Case> cases{
        {std::nullopt, needle, PayloadRoute::fits},
        {meter(92'000, 100'000, 1'000'000), std::nullopt, PayloadRoute::fits},
        {meter(92'001, 100'000, 1'000'000), std::nullopt, PayloadRoute::overNoPrompt},
        {meter(92'001, 100'000, 1'000'000), needle, PayloadRoute::overNeedleUpload},
        {meter(92'001, 100'000, 1'000'000), holistic, PayloadRoute::overHolisticNarrow},
        {meter(92'001, 100'000, 0), needle, PayloadRoute::overCapacity},
        {meter(92'001, 100'000, 92'000), holistic, PayloadRoute::overCapacity},
        {meter(1, 0, 10), std::nullopt, PayloadRoute::overNoPrompt},
    };
    // The loop variable must stay a reference: the case number is the distance between its address
    // and the start of the vector.
    for (const Case& c : cases)
        EXPECT_EQ(payloadRoute(c.meter, c.prompt), c.expected) << "case " << (&c - cases.data());
}

// The label takes the first word of the title. Leading spaces and a leading @ are skipped, an
// address is cut at its @, and a title that is empty or a phone number gives "them". The accented
// capital checks that a multi-byte letter is kept whole.
TEST(SpeakersLabelTest, FirstWordOrThem)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Sam Keller", "Me + Sam"},
        {"(415) 555-0100", "Me + them"},
        {"+14155550100", "Me + them"},
        {"sam@example.com", "Me + sam"},
        {"@handle rest", "Me + handle"},
        {"", "Me + them"},
        {"  Émile  Zola", "Me + Émile"},
    };
    for (const auto& [title, label] : cases)
        EXPECT_EQ(ConversationStats::speakersLabel(title), label) << title;
}

}  // namespace
}  // namespace ostrel::test
