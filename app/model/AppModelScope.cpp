/*
 * Settles which stretch of the open conversation is in scope and keeps the token meter in step
 * with the chosen target and plan. A custom range is widened to whole days, remembered and
 * followed by a recompute, while a change of target or plan only measures again the payload text
 * already at hand. The scope, the meter and the key it was measured for are shared state, and
 * fitIsCurrent compares them to tell whether the meter still describes what is selected.
 */
#include "app/model/AppModel.h"
#include "app/model/ScopeSettingKeys.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <memory>

namespace ostrel {
namespace {


// The start of the day of `date` in the current calendar, or 23:59:59 of that day (the
// next existing time when that one does not exist); `date` itself when no such time can
// be made.
Date dayBound(Date date, bool endOfDay)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return date;
    // ICU counts in milliseconds, so 1.5 s goes in as 1500 and is divided back at the end.
    calendar->setTime(date.unixSeconds * 1000.0, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return date;
    // Drops what setTime left in the other fields, milliseconds included, so the bound falls on a
    // whole second.
    calendar->clear();
    calendar->setLenient(true);
    // A time that a change of offset skips moves forward; a repeated one takes its first.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // The year was read within its era, so in a calendar with several eras it needs the era to
    // name the same year again.
    calendar->set(UCAL_ERA, era);
    calendar->set(year, month, day, endOfDay ? 23 : 0, endOfDay ? 59 : 0, endOfDay ? 59 : 0);
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status))
        return date;
    return Date{millis / 1000.0};
}

}  // namespace

std::optional<DateRange> AppModel::activeBounds() const
{
    return FitInputs::activeBoundsOf(preset_, customRange_, recordsSpan_);
}

// Counts back from the end of the records, not from the present. With an upper end at 1,000,000 s
// and a span of 86,400 s, records from 913,600 s onwards count, one at exactly that time included.
// The binary search needs the records in ascending order of date.
std::optional<int64_t> AppModel::messageCount(DatePreset preset) const
{
    const std::vector<MessageRecord>& records = fullRecords();
    if (!recordsSpan_ || records.empty())
        return std::nullopt;
    if (preset == DatePreset::all)
        return static_cast<int64_t>(records.size());
    const std::optional<double> span = spanSeconds(preset);
    if (!span)
        return std::nullopt;
    const Date from{recordsSpan_->upper.unixSeconds - *span};
    const auto first = std::lower_bound(records.begin(), records.end(), from,
                                        [](const MessageRecord& record, Date date) { return record.date < date; });
    return static_cast<int64_t>(records.end() - first);
}

DateRange AppModel::customBounds(Date start, Date end)
{
    // Ordered first, so that a range given backwards still covers both whole days.
    const Date earlier = std::min(start, end);
    const Date later = std::max(start, end);
    Date lower = dayBound(earlier, false);
    Date upper = dayBound(later, true);
    if (upper < lower)
        std::swap(lower, upper);
    return DateRange{lower, upper};
}

void AppModel::setCustomRange(Date start, Date end)
{
    // The range is in place before the preset turns to custom, so the preset never points at an
    // older range.
    assignCustomRange(customBounds(start, end));
    if (preset_ != DatePreset::custom)
        setPreset(DatePreset::custom);
    rememberPlace();
    recompute();
}

void AppModel::rememberPlace()
{
    // During a Quick Copy the selection is only borrowed, so the place saved before it has to
    // stay.
    if (quickCopyReturn_)
        return;
    lastPlace_.save(selectedID_, preset_, customRange_);
}

void AppModel::setTarget(const ContextTarget& target)
{
    if (target.id == target_.id)
        return;
    assignTarget(target);
    // Plans belong to a target, so the old one is not carried over.
    assignPlan(target.conservativeTier());
    defaults_.setString(targetKey, target_.id);
    defaults_.setString(planKey, plan_.plan);
    remeter();
}

void AppModel::setPlan(const PlanTier& tier)
{
    // Both parts are compared: the same plan name with another window still changes the fit. Only
    // the name is stored.
    if (tier.plan == plan_.plan && tier.window == plan_.window)
        return;
    assignPlan(tier);
    defaults_.setString(planKey, tier.plan);
    remeter();
}

FitInputs AppModel::fitInputs() const
{
    FitInputs inputs;
    inputs.target = target_;
    inputs.plan = plan_;
    inputs.preset = preset_;
    inputs.customRange = customRange_;
    inputs.meter = meter_;
    inputs.activeBounds = activeBounds();
    inputs.conversationSpan = conversationSpan_;
    inputs.pageEmpty = detail_.is(PageDetail::Kind::empty);
    inputs.fillInReady = fillInReady();
    if (stats_)
        inputs.stats = FitInputs::ScopeStats{stats_->messages, stats_->rangeStart, stats_->rangeEnd};
    if (renderedResult_)
        inputs.detected = renderedResult_->highlightMarks();
    inputs.timeline = timeline_;
    return inputs;
}

bool AppModel::fillInReady() const
{
    // Without a selected prompt there is no topic to wait for.
    return !selectedPrompt_ || selectedPrompt_->isReady(fillInTopic_);
}

void AppModel::remeter()
{
    if (!meter_)
        return;
    FitInputs inputs;
    inputs.target = target_;
    inputs.plan = plan_;
    // The key moves along with the new measurement, or fitIsCurrent would reject it. Its bounds
    // stay, since the scope has not changed.
    if (meterFor_) {
        meterFor_->targetID = target_.id;
        meterFor_->plan = plan_;
    }
    setMeter(inputs.measure(estimator_.tokens(payloadText_), meter_->messageCount));
}

bool AppModel::fitIsCurrent() const
{
    if (!meter_ || !meterFor_ || isRenderingTranscript_ || scopeRenderInFlight_ || trimInFlight_ ||
        fillInRefreshPending())
        return false;
    // detailFor_ is reset by select and set again once the read ends, so until then the page is
    // not taken for the new selection.
    if (!selectedID_ || detailFor_ != selectedID_)
        return false;
    return *meterFor_ == FitFor{target_.id, plan_, activeBounds()};
}

}  // namespace ostrel
