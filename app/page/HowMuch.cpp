/*
 * Maps between the range segments, the model's date presets and the words shown or spoken for
 * them. The functions keep no state: each answer follows from the arguments alone. There are more
 * presets than segments, so several presets share custom, and preset() has no single answer to
 * give for it.
 */
#include "app/page/HowMuch.h"

#include "ostrelkit/fit/ScopeText.h"

namespace ostrel {

namespace HowMuchText {

std::string_view rawValue(HowMuch segment)
{
    switch (segment) {
    case HowMuch::everything: return "everything";
    case HowMuch::lastYear: return "lastYear";
    case HowMuch::lastMonth: return "lastMonth";
    case HowMuch::custom: return "custom";
    }
    // The switch has no default label, so a compiler can warn when a new segment is left out; this
    // line answers for a value outside the enum.
    return "custom";
}

// Searches by way of rawValue(), so the names stand in one place. The match is exact: "LastYear"
// gives nothing.
std::optional<HowMuch> fromRawValue(std::string_view raw)
{
    for (const HowMuch segment : allHowMuch)
        if (rawValue(segment) == raw)
            return segment;
    return std::nullopt;
}

std::optional<DatePreset> preset(HowMuch segment)
{
    switch (segment) {
    case HowMuch::everything: return DatePreset::all;
    case HowMuch::lastYear: return DatePreset::year;
    case HowMuch::lastMonth: return DatePreset::thirtyDays;
    case HowMuch::custom: return std::nullopt;
    }
    return std::nullopt;
}

std::string title(HowMuch segment, DatePreset current)
{
    switch (segment) {
    case HowMuch::everything: return "Everything";
    case HowMuch::lastYear: return "Last year";
    case HowMuch::lastMonth: return "Last month";
    case HowMuch::custom:
        // These two presets have no segment of their own, so the custom segment names them.
        if (current == DatePreset::sixMonths)
            return "6 months";
        if (current == DatePreset::ninetyDays)
            return "3 months";
        return "Custom";
    }
    return "Custom";
}

HowMuch selected(DatePreset current, bool timelineExpanded)
{
    // The open timeline wins over the preset: with the preset at year, custom is selected until
    // the timeline closes.
    if (timelineExpanded)
        return HowMuch::custom;
    switch (current) {
    case DatePreset::all: return HowMuch::everything;
    case DatePreset::year: return HowMuch::lastYear;
    case DatePreset::thirtyDays: return HowMuch::lastMonth;
    case DatePreset::sixMonths:
    case DatePreset::ninetyDays:
    case DatePreset::custom: return HowMuch::custom;
    }
    return HowMuch::custom;
}

// Either part may be missing: 12 and true give "12 messages. Fits in one message.", and with
// neither the text is empty.
std::string help(HowMuch segment, std::optional<int64_t> count, std::optional<bool> fits)
{
    if (segment == HowMuch::custom)
        return "Pick any stretch on the timeline";
    std::string text;
    if (count)
        text = ScopeText::groupedNumber(*count) + " messages";
    if (fits) {
        if (!text.empty())
            text += ". ";
        text += *fits ? "Fits in one message." : "Too long to paste in one message.";
    }
    return text;
}

std::optional<std::string> spokenValue(HowMuch segment, std::optional<bool> fits)
{
    if (segment == HowMuch::custom || !fits)
        return std::nullopt;
    return *fits ? "Fits in one message" : "Too long for one message";
}

}  // namespace HowMuchText

FitDotStyle FitDotStyle::of(bool fits, bool onAccent)
{
    // Just one of fill and outline is set, so the shape tells the fit even where both cases are
    // white on the accent.
    if (fits)
        return {onAccent ? Ink::white : Ink::success, std::nullopt};
    return {std::nullopt, onAccent ? Ink::white : Ink::textSecondary};
}

}  // namespace ostrel
