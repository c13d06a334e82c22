#pragma once

// The application's three tips (Quick Copy, undoing a redaction, the custom range), the
// parameters and events their rules read, their set-up at launch and the rule that
// decides when Quick Copy is worth a tip.

#include "app/tour/TipEngine.h"

#include <QString>

namespace ostrel {

namespace OstrelTips {

// The tips by the names the page marks them with.
inline constexpr const char* quickCopyTip = "QuickCopyTip";
inline constexpr const char* undoRedactTip = "UndoRedactTip";
inline constexpr const char* customRangeTip = "CustomRangeTip";
// Parameters and events.
inline constexpr const char* paused = "+paused";
inline constexpr const char* quickCopyReady = "+ready";
inline constexpr const char* redacted = "redacted";
inline constexpr const char* customRangeOpened = "customRange";
// The settings keys of the Quick Copy readiness.
inline constexpr std::string_view firstUseKey = "tips.firstUse";
inline constexpr std::string_view copyCountKey = "tips.copyCount";

// What a tip shows, written for this desktop.
struct Content {
    QString title;
    QString message;  // empty: none
    QString symbol;
    // Spoken between the title and the message: the keyboard's way to what the message
    // shows the pointer's, so that a screen reader names it first; empty: none.
    QString keys;
};
Content content(const QString& tip);

// The one engine of the process, with the three tips defined.
TipEngine& engine();
// Defines the three tips in `engine`.
void define(TipEngine& engine);

// At launch: starts the engine over `settings` (a second start is ignored), then works out
// the Quick Copy readiness.
void configure(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks);
// Stores the first use once, then sets the Quick Copy tip's "+ready" parameter: never
// without a working hot key; with three counted copies; or a week after the first use.
void refreshQuickCopy(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks);
bool quickCopyReadiness(const Settings& settings, Date now, bool hotKeyWorks);
// One more counted copy, then the readiness again.
void countCopy(TipEngine& engine, Settings& settings, Date now, bool hotKeyWorks);

}  // namespace OstrelTips
}  // namespace ostrel
