#pragma once

// The four segments of the "How much" range control and the words each one shows and
// speaks, given the model's preset and the fit the estimate gives.

#include "ostrelkit/fit/DatePreset.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class HowMuch { everything, lastYear, lastMonth, custom };

inline constexpr std::array<HowMuch, 4> allHowMuch{HowMuch::everything, HowMuch::lastYear, HowMuch::lastMonth,
                                                   HowMuch::custom};

namespace HowMuchText {

// "everything", "lastYear", …; also the segment's identity.
std::string_view rawValue(HowMuch segment);
std::optional<HowMuch> fromRawValue(std::string_view raw);
// The preset a fixed segment stands for; none for custom.
std::optional<DatePreset> preset(HowMuch segment);
// "Everything", "Last year", "Last month"; custom: "6 months", "3 months" or "Custom" by the preset.
std::string title(HowMuch segment, DatePreset current);
// The segment drawn as selected: custom while the timeline is open, else the preset's.
HowMuch selected(DatePreset current, bool timelineExpanded);
// The tooltip: the range's message count (always " messages") and its fit, joined by ". ".
std::string help(HowMuch segment, std::optional<int64_t> count, std::optional<bool> fits);
// What a screen reader says after the title: the fit without a full stop, or nothing.
std::optional<std::string> spokenValue(HowMuch segment, std::optional<bool> fits);

}  // namespace HowMuchText

// How a fit dot is drawn: a filled circle or a ring, each in one colour.
struct FitDotStyle {
    enum class Ink { success, white, textSecondary };
    std::optional<Ink> fill;
    std::optional<Ink> outline;  // 1.2 points wide, inside the circle

    static FitDotStyle of(bool fits, bool onAccent);
    bool operator==(const FitDotStyle&) const = default;
};

}  // namespace ostrel
