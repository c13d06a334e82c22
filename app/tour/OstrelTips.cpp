/*
 * Supplies the texts of three tips, the rules that make them eligible, and the bookkeeping behind
 * the Quick Copy one. The rules read parameters and donation counts from a TipEngine, while the
 * first use and the number of copies live in Settings as text. Launch and each counted copy both
 * end in refreshQuickCopy, which turns those settings into the engine's parameter.
 */
#include "app/tour/OstrelTips.h"

#include "app/tour/HelpKeys.h"

#include "ostrelkit/base/IsoDate.h"

#include <charconv>

namespace ostrel::OstrelTips {

namespace {

// In seconds, as unixSeconds is: 7 × 24 × 3,600.
constexpr double week = 604'800.0;

int copyCount(const Settings& settings)
{
    const std::optional<std::string> text = settings.string(copyCountKey);
    if (!text)
        return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number that fits an int; "3x", an empty text or an overflow counts
    // as 0, the same as no stored count.
    return error == std::errc() && end == text->data() + text->size() ? value : 0;
}

}  // namespace

Content content(const QString& tip)
{
    if (tip == QLatin1String(quickCopyTip))
        return {QStringLiteral("Quick Copy"), HelpKeys::localized(QStringLiteral("Press \u2303\u2325L in any app.")),
                QStringLiteral("bolt")};
    if (tip == QLatin1String(undoRedactTip))
        // The no-break spaces keep the keys and "undoes" on one line.
        return {HelpKeys::localized(QStringLiteral("Changed your mind? \u2318Z\u00A0undoes\u00A0it.")), {},
                QStringLiteral("arrow.uturn.backward")};
    if (tip == QLatin1String(customRangeTip))
        return {QStringLiteral("Custom"),
                HelpKeys::localized(QStringLiteral("Drag across the timeline, or press \u2325\u2318T to trim to fit.")),
                QStringLiteral("calendar"),
                QStringLiteral("On the Conversation timeline, Left and Right move the start date, and Return opens "
                               "exact date fields.")};
    // An unknown name gives a Content with all fields empty.
    return {};
}

void define(TipEngine& engine)
{
    // Each rule holds its own copy of this check, because the engine calls the rules after define
    // has returned.
    const auto notPaused = [](const TipEngine& e) { return !e.parameter(QLatin1String(paused)); };
    engine.define({QLatin1String(quickCopyTip), 1, [notPaused](const TipEngine& e) {
                       return notPaused(e) && e.parameter(QLatin1String(quickCopyReady));
                   }});
    engine.define({QLatin1String(undoRedactTip), 1, [notPaused](const TipEngine& e) {
                       return notPaused(e) && e.donations(QLatin1String(redacted)) > 0;
                   }});
    engine.define({QLatin1String(customRangeTip), 1, [notPaused](const TipEngine& e) {
                       return notPaused(e) && e.donations(QLatin1String(customRangeOpened)) > 0;
                   }});
}

TipEngine& engine()
{
    // Made and given its tips on the first call, and deliberately not deleted, so references to it
    // hold until the process ends.
    static TipEngine* instance = [] {
        auto* made = new TipEngine;
        define(*made);
        return made;
    }();
    return *instance;
}

void configure(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks)
{
    engine.configure(settings);
    refreshQuickCopy(engine, settings, now, hotKeyWorks);
}

bool quickCopyReadiness(const Settings& settings, Date now, bool hotKeyWorks)
{
    if (!hotKeyWorks)
        return false;
    // Copies can make the tip ready before the week is over: a stored "3" is enough on the first
    // day. With fewer, a missing or unreadable first-use date means not ready.
    if (copyCount(settings) > 2)
        return true;
    const std::optional<std::string> stored = settings.string(firstUseKey);
    const std::optional<Date> firstUse = stored ? parseIsoDate(*stored) : std::nullopt;
    return firstUse && now.unixSeconds - firstUse->unixSeconds >= week;
}

void refreshQuickCopy(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks)
{
    // Written only when missing; a new date at each call would start the week over and it would
    // never pass.
    if (!settings.contains(firstUseKey))
        settings.setString(firstUseKey, isoDateText(now));
    const bool ready = quickCopyReadiness(settings, now, hotKeyWorks);
    if (engine.parameter(QLatin1String(quickCopyReady)) != ready)
        engine.setParameter(QLatin1String(quickCopyReady), ready);
}

void countCopy(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks)
{
    // The new count is stored before the refresh reads it: "2" becomes "3", and with a working hot
    // key the tip is ready at once.
    settings.setString(copyCountKey, std::to_string(copyCount(settings) + 1));
    refreshQuickCopy(engine, settings, now, hotKeyWorks);
}

}  // namespace ostrel::OstrelTips
