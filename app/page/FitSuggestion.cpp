/*
 * Picks at most one remedy for a text that is too long. The answer and the estimate are checked
 * first, then presets are probed from widest to narrowest, and trimming is the fallback.
 */
#include "app/page/FitSuggestion.h"

#include <QString>

namespace ostrel {

std::string FitSuggestion::rangeName(DatePreset preset)
{
    switch (preset) {
    case DatePreset::year: return "Last year";
    case DatePreset::sixMonths: return "Last 6 months";
    case DatePreset::ninetyDays: return "Last 3 months";
    case DatePreset::thirtyDays: return "Last month";
    case DatePreset::all:
    case DatePreset::custom: return {};
    }
    return {};
}

std::optional<FitSuggestion> FitSuggestion::of(FitAnswer answer, bool hasEstimate,
                                               const std::optional<TokenMeter>& meter, DatePreset current,
                                               const Probe& probe, const std::string& trimShortcut)
{
    if (answer != FitAnswer::tooLongToPaste && answer != FitAnswer::overCapacity)
        return std::nullopt;
    if (!hasEstimate)
        return std::nullopt;
    // A missing meter, or a count exactly at the limit, skips the presets and leaves only
    // trimming.
    if (meter && meter->tokens > pasteLimit(meter->window)) {
        // The first preset to pass wins, so the order matters: with year current, six months too
        // long and ninety days fitting with 40 messages, the title is "Last 3 months fits."
        for (const DatePreset preset :
             {DatePreset::year, DatePreset::sixMonths, DatePreset::ninetyDays, DatePreset::thirtyDays}) {
            if (preset == current)
                continue;
            // An unset probe or an unknown answer rules the preset out, the same as a no.
            const std::optional<bool> fits = probe.fits ? probe.fits(preset) : std::nullopt;
            if (!fits || !*fits)
                continue;
            const std::optional<int64_t> count = probe.messageCount ? probe.messageCount(preset) : std::nullopt;
            if (!count || *count <= 0)
                continue;
            const std::string name = rangeName(preset);
            return FitSuggestion{Kind::range, preset, name + " fits.",
                                 "Switch to " + QString::fromStdString(name).toLower().toStdString() +
                                     ", so the AI reads all of it"};
        }
    }
    if (probe.canTrim)
        return FitSuggestion{Kind::trim, current, "Trim to fit.",
                             "Keep the most recent messages that fit (" + trimShortcut + ")"};
    return std::nullopt;
}

}  // namespace ostrel
