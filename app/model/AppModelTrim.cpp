// Trim to Fit: the estimate's range, measured before it is set.

#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/MeasuredTrim.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

bool AppModel::trimToFit(double ratio)
{
    if (!timeline_)
        return false;
    FitInputs inputs = fitInputs();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<const icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return false;
    const std::optional<DateRange> estimated = FitEstimate{inputs, *timeline_, ratio}.trimmedRange(*calendar);
    if (!estimated)
        return false;

    if (trimTask_)
        trimTask_->cancel();
    const Task task;
    trimTask_ = task;
    std::shared_ptr<ScopeSnapshot> snapshot = scopeSnapshot(task.stop->get_token());
    setTrimInFlight(true);
    inBackground(
        Pools::Priority::userInitiated,
        [snapshot, inputs = std::move(inputs), calendar, ratio, records = sharedRecords(),
         body = renderedPromptBody()]() -> std::optional<DateRange> {
            std::vector<Date> dates;
            dates.reserve(records->size());
            for (const MessageRecord& record : *records)
                dates.push_back(record.date);
            std::sort(dates.begin(), dates.end());
            const FitEstimate estimate{inputs, *inputs.timeline, ratio};
            // Each range is measured as the custom range it would become. The search ends on
            // the last range it found to fit; that render is kept for the page, which then
            // shows the range without writing its transcript a second time.
            std::optional<DateRange> fitted;
            std::shared_ptr<const ScopeRendered> fittedRender;
            const std::optional<DateRange> found = MeasuredTrim::range(estimate, dates, *calendar, [&](const DateRange& range) {
                const DateRange bounds = customBounds(range.lower, range.upper);
                std::shared_ptr<const ScopeRendered> rendered;
                const std::optional<int64_t> tokens = measurePayload(*snapshot, bounds, body, &rendered);
                if (tokens && *tokens <= estimate.pasteLimit()) {
                    fitted = bounds;
                    fittedRender = std::move(rendered);
                }
                return tokens;
            });
            if (found && fittedRender && customBounds(found->lower, found->upper) == fitted)
                keepScopeRender(*snapshot, std::move(fittedRender), fitted);
            return found;
        },
        [this, task, ratio, id = selectedID_, generation = renderGeneration_,
         estimated = *estimated](Outcome<std::optional<DateRange>> outcome) {
            // A newer trim has taken over the flag.
            if (task.isCancelled())
                return;
            // The user went on to another conversation: the trim is not done, and not told.
            if (selectedID_ != id) {
                setTrimInFlight(false);
                return;
            }
            // The page began a newer render while this one measured (a late part of the
            // conversation's opening, the topic, the redactions): what was measured may no
            // longer be the page's, so the trim is measured again once that render is over.
            // The flag stays up meanwhile: the fit shown is still not the trim's answer.
            if (renderGeneration_ != generation) {
                PageCommands::Command again{selectedID_, heldKeyboard_.value_or(false),
                                            [this, ratio] {
                                                if (!trimToFit(ratio))
                                                    setTrimInFlight(false);
                                            },
                                            std::nullopt};
                again.waitsForTrim = false;
                again.dropped = [this] { setTrimInFlight(false); };
                queuePageCommand(std::move(again));
                return;
            }
            // Not even the last day's range fits, or the measuring failed: the estimate's own
            // range, so that the press still does what the fit sentence offered.
            const DateRange range = outcome.value && *outcome.value ? **outcome.value : estimated;
            // Lowered only once the new range's render has begun: until then the page's fit
            // is the one before the trim.
            setCustomRange(range.lower, range.upper);
            setTrimInFlight(false);
        });
    return true;
}

}  // namespace ostrel
