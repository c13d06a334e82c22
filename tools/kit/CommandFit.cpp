// fit DB CONVERSATION_ID --target ID [--plan NAME] [--preset All|1y|6mo|90d|30d]
//     [--from YYYY-MM-DD --to YYYY-MM-DD] [--contacts VCF]:
// whether the conversation's scope fits the chosen AI plan, as one JSON object: the token
// estimate of the scope's text transcript, the window, the routing, the fit sentence, the
// suggestions (the fit of every preset and the Trim to Fit range) and the timeline's bins.
// Dates are local days of the process's time zone, both included.

#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/FitText.h"
#include "ostrelkit/fit/ScopeText.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/transcript/Transcript.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace ostrel::kit {
namespace {

// The first instant of a "YYYY-MM-DD" day, or a usage error naming the option.
Date dayStart(const std::string& text, const char* option)
{
    const auto date = TargetCatalog::day(text);
    if (!date)
        throw UsageError(std::string("--") + option + " takes a date as YYYY-MM-DD");
    return *date;
}

// Turns the two days into a range of instants with both ends included, or gives no value when
// neither option is there. One option alone, or a first day after the last, is a usage error.
std::optional<DateRange> customRange(const Arguments& arguments, const icu::Calendar& userCalendar)
{
    const auto from = arguments.option("from");
    const auto to = arguments.option("to");
    if (!from && !to)
        return std::nullopt;
    if (!from || !to)
        throw UsageError("--from and --to go together");
    const Date lower = dayStart(*from, "from");
    const Date toStart = dayStart(*to, "to");
    const auto calendar = periodCalendar(userCalendar);
    // The end comes from the calendar and not from adding 86400 seconds, because a day on which
    // the clocks change lasts 23 or 25 hours. An ordinary day ends at its start + 86399, a 25-hour
    // day at its start + 89999.
    const auto next = nextPeriodStart(*calendar, CalendarUnit::day, toStart);
    // Message dates are whole seconds, so the last second of the day closes the range.
    const Date upper{next ? next->unixSeconds - 1 : toStart.unixSeconds};
    // The same day given twice passes, since upper is that day's last second and lower its first.
    if (upper < lower)
        throw UsageError("--from is after --to");
    return DateRange{lower, upper};
}

// A missing range becomes JSON null, so the keys that use it are present in the output either way.
Json rangeJson(const std::optional<DateRange>& range)
{
    if (!range)
        return nullptr;
    return Json{{"from", isoDate(range->lower)}, {"to", isoDate(range->upper)}};
}

// The switch has no default, so a compiler can warn when a unit is added without a name. The
// return after it only serves values outside the enumeration.
std::string_view unitName(ConversationTimeline::Unit unit)
{
    switch (unit) {
    case ConversationTimeline::Unit::day: return "day";
    case ConversationTimeline::Unit::week: return "week";
    case ConversationTimeline::Unit::month: return "month";
    }
    return "day";
}

// Fills FitInputs in steps that build on each other: the timeline gives the span, the span gives
// the active bounds, the bounds limit the rendered text, and the text gives the meter. The ratio,
// the estimate and the sentences are worked out from the filled inputs, so these steps cannot be
// reordered freely.
int runFit(std::span<const std::string> args)
{
    const Arguments arguments(args, {"target", "plan", "preset", "from", "to", "contacts"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& id = arguments.positional(1, "CONVERSATION_ID");
    if (arguments.positionals().size() > 2)
        throw UsageError("one conversation only");

    const TargetCatalog& catalog = TargetCatalog::shared();
    const auto targetID = arguments.option("target");
    if (!targetID)
        throw UsageError("--target is required");
    const ContextTarget* target = catalog.target(*targetID);
    if (!target)
        throw UsageError("no target " + *targetID);
    // Without --plan the target's conservative tier is used. A plan name is looked up within the
    // chosen target only, so a name known to another target can still be refused.
    PlanTier plan = target->conservativeTier();
    if (const auto planName = arguments.option("plan")) {
        const PlanTier* named = target->planNamed(*planName);
        if (!named)
            throw UsageError("no plan " + *planName + " for " + target->id);
        plan = *named;
    }

    UErrorCode status = U_ZERO_ERROR;
    // Made for the default locale and time zone. The same calendar serves the custom range, the
    // timeline and the trimmed range, so all of them cut days at the same instants.
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        throw std::runtime_error("no calendar for the current locale");
    const auto custom = customRange(arguments, *calendar);
    // A custom range sets the preset to custom, and the check below then refuses any --preset
    // beside it. With no date options at all the preset is the whole conversation.
    DatePreset preset = custom ? DatePreset::custom : DatePreset::all;
    if (const auto presetText = arguments.option("preset")) {
        const auto named = datePresetFromRawValue(*presetText);
        if (!named || *named == DatePreset::custom || custom)
            throw UsageError("--preset takes All, 1y, 6mo, 90d or 30d, and not with --from and --to");
        preset = *named;
    }

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    const ConversationReader::Read read =
        ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, conversation.isGroup);

    FitInputs inputs;
    inputs.target = *target;
    inputs.plan = plan;
    inputs.preset = preset;
    inputs.customRange = custom;
    // Built from all the records, not just those in the chosen range, because the suggestions
    // below judge every preset whatever range is active.
    inputs.timeline = ConversationTimeline(read.records, *calendar);
    inputs.conversationSpan = inputs.timeline->span;
    inputs.activeBounds = FitInputs::activeBoundsOf(preset, custom, inputs.conversationSpan);

    // The payload as the page shows it: the scope rendered by the Export renderer, with no
    // removal, no flag category and nothing trimmed.
    Export::Scope scope;
    // Without active bounds the scope's date range stays unset and the rendering is not limited by
    // date.
    if (inputs.activeBounds)
        scope.dateRange = Export::DateRange{inputs.activeBounds->lower, inputs.activeBounds->upper};
    scope.showSystemEvents = true;
    scope.knownNames = Export::knownNames(conversation, loaded.resolvedLabels, loaded.people.ownerNames());
    // Rendering takes the address of this set, so it needs a name and has to live through the
    // call.
    const RedactionSet noRedactions;
    // The scope is moved into the call and must not be used after it. Detection is off and the
    // redaction set is empty, so the measured text is the full one.
    const Export::Rendered rendered = Export::render({
        .records = read.records,
        .number = conversation.primaryIdentifier,
        .formats = {Export::Format::txt},
        .scope = std::move(scope),
        .redactions = &noRedactions,
        .detect = false,
        .group = Export::groupRenderInfo(conversation),
        .systemEvents = conversation.isGroup ? std::span<const Transcript::SystemEvent>(read.events)
                                             : std::span<const Transcript::SystemEvent>(),
        .skipped = read.skipped,
        .noteToSelf = conversation.isNoteToSelf,
    });
    // The records left after the date range was applied. Message count, first date and last date
    // are taken from here, so they describe the same scope as the token count.
    const std::vector<MessageRecord>& scoped = rendered.unredactedRecords;

    const auto messageCount = static_cast<int64_t>(scoped.size());
    // A rendering without text counts as an empty string, so the meter is still filled in.
    inputs.meter = inputs.measure(payloadTokens(toUtf16(rendered.txt.value_or(std::string())), std::nullopt), messageCount);
    inputs.pageEmpty = scoped.empty();
    // front() and back() are undefined on an empty vector, hence the tests. Taking them as first
    // and last date relies on the records being in date order.
    inputs.stats = FitInputs::ScopeStats{messageCount, scoped.empty() ? std::nullopt : std::optional(scoped.front().date),
                                         scoped.empty() ? std::nullopt : std::optional(scoped.back().date)};

    const ConversationTimeline& timeline = *inputs.timeline;
    // Needs the meter and the active bounds already set in inputs. When no ratio can be worked
    // out, 1 leaves the estimate unscaled.
    const double ratio = FitEstimate::calibrate(inputs, timeline).value_or(1);
    const FitEstimate estimate{inputs, timeline, ratio};

    Json presets = Json::object();
    // The custom preset is left out, since it has no range of its own to suggest.
    for (const DatePreset each : allDatePresets)
        if (each != DatePreset::custom) {
            // Null means that the estimate has no answer for this preset, which is different from
            // false, where it does not fit.
            const auto fits = estimate.fits(each);
            presets[std::string(rawValue(each))] = fits ? Json(*fits) : Json(nullptr);
        }
    Json bins = Json::array();
    for (const TimelineBin& bin : timeline.bins)
        bins.push_back(Json{{"start", isoDate(bin.start)},
                            {"end", isoDate(bin.end)},
                            {"messages", bin.messages},
                            {"bytes", bin.bytes}});

    const TokenMeter& meter = *inputs.meter;
    const FitAnswer answer = FitText::answer(inputs);
    const Date now{static_cast<double>(std::time(nullptr))};
    // All results go into one object on one line. Figures in it such as tokens, window and routing
    // come from the same meter, so they agree with each other.
    writeLine(std::cout,
              Json{{"target", target->id},
                   {"plan", plan.plan},
                   {"targetLabel", meter.targetLabel},
                   {"preset", rawValue(preset)},
                   {"title", ScopeText::title(inputs, now)},
                   {"range", rangeJson(inputs.activeBounds)},
                   {"messages", meter.messageCount},
                   {"summary", ScopeText::summary(inputs).value_or("")},
                   {"tokens", meter.tokens},
                   {"window", meter.window},
                   {"pasteLimit", pasteLimit(meter.window)},
                   {"apiWindow", meter.apiWindow},
                   {"routing", rawValue(meter.routing())},
                   {"answer", rawValue(answer)},
                   {"sentence", FitText::sentence(answer, meter.targetLabel)},
                   {"ratio", ratio},
                   {"suggestions", Json{{"presets", presets}, {"trimToFit", rangeJson(estimate.trimmedRange(*calendar))}}},
                   {"timeline", Json{{"unit", unitName(timeline.unit)},
                                     {"peak", timeline.peak},
                                     {"totalMessages", timeline.totalMessages},
                                     {"bins", bins}}}});
    return 0;
}

const Registration fitRegistration(
    {"fit",
     "DB CONVERSATION_ID --target ID [--plan NAME] [--preset All|1y|6mo|90d|30d] [--from YYYY-MM-DD --to YYYY-MM-DD] "
     "[--contacts VCF]",
     "whether a conversation's scope fits an AI plan: tokens, window, routing, sentence, suggestions, timeline",
     runFit});

}  // namespace
}  // namespace ostrel::kit
