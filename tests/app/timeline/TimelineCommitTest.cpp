/*
 * Checks how a date range from the timeline, exact dates or a quick preset ends up as the model's
 * preset and custom range. TimelineCommit::of weighs a range against the domain and the current
 * preset and returns a plain value, so its rule is tested without a model; apply then writes that
 * value. The remaining tests share a fixture that selects a conversation and pins the ICU zone and
 * locale. Timeline ranges end where the next bin starts, while stored custom ranges end on their
 * last second, which explains the one-second differences in the expectations.
 */
#include "app/timeline/TimelineCommit.h"

#include "app/timeline/ExactDates.h"
#include "app/timeline/TimelineFixture.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QObject>

namespace ostrel::test {
namespace {

TEST(TimelineCommitRule, WholeDomainIsAllAndAnythingElseIsACustomRange)
{
    const DateRange domain{at(0), at(10)};
    struct Case {
        const char* what;
        DateRange range;
        DatePreset preset;
        TimelineCommit commit;
    };
    // The current preset matters only when the range covers the domain: under All there is nothing
    // to do (none), under another preset the result is all. Covering is enough, so at(-1) to
    // at(11) counts as whole. Any smaller range becomes custom with its end pulled back one
    // second, except a zero-length one, where that would put the end before the start.
    const Case cases[] = {
        {"whole while All", domain, DatePreset::all, {TimelineCommit::Kind::none, {}}},
        {"whole while custom", domain, DatePreset::custom, {TimelineCommit::Kind::all, {}}},
        {"wider while a year", {at(-1), at(11)}, DatePreset::year, {TimelineCommit::Kind::all, {}}},
        {"whole bins end a second early",
         {at(2), at(5)},
         DatePreset::all,
         {TimelineCommit::Kind::custom, {at(2), Date{at(5).unixSeconds - 1}}}},
        {"zero length", {at(3), at(3)}, DatePreset::all, {TimelineCommit::Kind::custom, {at(3), at(3)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimelineCommit::of(c.range, domain, c.preset), c.commit) << c.what;
}

// Commits and exact-date choices written to a real model over a generated history.
class TimelineModelTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be tested here before the model is used.
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        // createDefault hands over a copy owned by the caller, which stays valid after
        // adoptDefault replaces the default below. Zone and locale are process-wide, so both are
        // kept for TearDown.
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        // ICU calls return at once when the status passed in already holds a failure, so it must
        // start as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        model->select(model->conversations().at(0).id);
        home.settle();
        ASSERT_TRUE(model->timeline());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the zone may never have
        // been saved. adoptDefault takes ownership, hence release. An unsaved Locale was built as
        // the default of that moment, so restoring it is harmless.
        if (savedZone_)
            icu::TimeZone::adoptDefault(savedZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }
    std::optional<LastPlace> place() const { return model->lastPlace().restore(model->conversations()); }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

TEST_F(TimelineModelTest, AllIsSetThenRememberedThenRendered)
{
    // Starts from a zero-length custom range, so that the later commit of the whole domain is a
    // real change to All and not the none case.
    model->setCustomRange(model->recordsSpan()->lower, model->recordsSpan()->lower);
    home.settle();
    std::vector<std::string> steps;
    // Reads the remembered place at the moment a signal fires. A missing place also reports as
    // custom, so "all remembered" proves that the save has already happened.
    const auto remembered = [this] {
        const auto p = place();
        return p && p->preset == DatePreset::all ? std::string("all remembered") : std::string("custom remembered");
    };
    // Connected only after the settle above, so signals from the custom range don't land in steps.
    // The expected order is preset first, then the save, then the render.
    QObject::connect(model.get(), &AppModel::presetChanged, model.get(),
                     [&] { steps.push_back("preset, " + remembered()); });
    QObject::connect(model.get(), &AppModel::scopeRenderInFlightChanged, model.get(), [&] {
        // The signal reports changes in both directions; only the start of a render is recorded.
        if (model->scopeRenderInFlight())
            steps.push_back("render, " + remembered());
    });
    TimelineCommit::of(model->timeline()->domain(), model->timeline()->domain(), model->preset()).apply(*model);
    EXPECT_EQ(steps, (std::vector<std::string>{"preset, custom remembered", "render, all remembered"}));
    EXPECT_EQ(model->preset(), DatePreset::all);
    home.settle();

    const int renders = model->renderCount();
    TimelineCommit::of(model->timeline()->domain(), model->timeline()->domain(), model->preset()).apply(*model);
    EXPECT_EQ(model->renderCount(), renders) << "already All: the model is left untouched";
}

TEST_F(TimelineModelTest, WholeBinsCommitTheirWholeDays)
{
    const ConversationTimeline& timeline = *model->timeline();
    const Date march5 = *ExactDates::startOf({2024, 3, 5});
    // 86,400 seconds make a day, so the last second is start + 86,399. The start is midnight in
    // the UTC zone set by the fixture.
    const DateRange march5Whole{march5, Date{march5.unixSeconds + 86399}};
    TimelineCommit::of({march5, Date{march5.unixSeconds + 86400}}, timeline.domain(), model->preset()).apply(*model);
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_EQ(model->customRange(), march5Whole) << "a day bin: 00:00:00 to 23:59:59";

    const Date noon{march5.unixSeconds + 43200};
    // of leaves a zero-length range as it is, so the widening from noon to 00:00:00 through
    // 23:59:59 happens when the commit is applied.
    TimelineCommit::of({noon, noon}, timeline.domain(), model->preset()).apply(*model);
    EXPECT_EQ(model->customRange(), march5Whole) << "zero length: the day holding it";

    // Bin 0 is left out so that the range can't cover the domain and turn into All. at throws if
    // the history gives fewer than three bins.
    const TimelineBin& first = timeline.bins.at(1);
    const TimelineBin& last = timeline.bins.at(2);
    TimelineCommit::of({first.start, last.end}, timeline.domain(), model->preset()).apply(*model);
    EXPECT_EQ(model->customRange(), (DateRange{first.start, Date{last.end.unixSeconds - 1}}))
        << "longer bins: the first day of the first to the last day of the last";
}

TEST_F(TimelineModelTest, DatesGivenBackwardsCoverBothWholeDays)
{
    // From March 10, To March 3.
    const Date march10 = *ExactDates::startOf({2024, 3, 10});
    const Date march3 = *ExactDates::startOf({2024, 3, 3});
    // The dates are put in order before the later one is stretched to its last second; stretching
    // first would extend March 3 instead of March 10.
    ExactDates::applyDates(*model, march10, march3);
    EXPECT_EQ(model->customRange(), (DateRange{march3, Date{march10.unixSeconds + 86399}}));
    EXPECT_EQ(model->preset(), DatePreset::custom);
}

TEST_F(TimelineModelTest, AQuickPresetWritesOnlyWhenItChangesTheScope)
{
    // Pending work is finished first, so the difference in renderCount comes from applyQuick
    // alone. The count goes up as soon as the preset is applied, before the next settle.
    home.settle();
    const int renders = model->renderCount();
    ExactDates::applyQuick(*model, DatePreset::ninetyDays);
    EXPECT_EQ(model->preset(), DatePreset::ninetyDays);
    EXPECT_EQ(model->renderCount(), renders + 1);
    ASSERT_TRUE(place());
    EXPECT_EQ(place()->preset, DatePreset::ninetyDays);
    home.settle();

    // Plants a remembered preset that differs from the model's. If applyQuick saved again, it
    // would overwrite year with ninetyDays, so year surviving shows that nothing was written.
    model->lastPlace().save(model->selectedID(), DatePreset::year, std::nullopt);
    ExactDates::applyQuick(*model, DatePreset::ninetyDays);
    EXPECT_EQ(model->renderCount(), renders + 1) << "the current preset: no render";
    EXPECT_EQ(place()->preset, DatePreset::year) << "and no remembered place";
}

TEST_F(TimelineModelTest, SeedingTakesTheBoundsElseTheWholeConversation)
{
    const auto span = model->conversationSpan();
    ASSERT_TRUE(span);
    EXPECT_EQ(ExactDates::seed(TimelineScene::inputsOf(*model)), span) << "All: the whole conversation";
    model->setPreset(DatePreset::year);
    const DateRange records = *model->recordsSpan();
    // The year is 365 days counted back from the last record, not from today, and is cut at the
    // first record when the history is shorter.
    const Date yearBefore{records.upper.unixSeconds - 365 * 86400.0};
    EXPECT_EQ(ExactDates::seed(TimelineScene::inputsOf(*model)),
              (DateRange{std::max(yearBefore, records.lower), records.upper}));
    // Without any span there is nothing to seed from, so the result is empty. The grouping comma
    // in the count below depends on the en_US locale from SetUp.
    EXPECT_EQ(ExactDates::seed(FitInputs{}), std::nullopt);
    EXPECT_EQ(ExactDates::quickCount(std::nullopt), "0 messages");
    EXPECT_EQ(ExactDates::quickCount(1234), "1,234 messages");
}

}  // namespace
}  // namespace ostrel::test
