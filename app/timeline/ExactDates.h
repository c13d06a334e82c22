#pragma once

// What the exact-dates panel decides: the dates it opens with, what a quick preset and
// "Use These Dates" write, and the calendar days its date fields show.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/fit/FitInputs.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class AppModel;

namespace ExactDates {

// A day of the calendar in the default zone.
struct Day {
    int year = 0;
    int month = 0;  // 1…12
    int day = 0;
    bool operator==(const Day&) const = default;
};
std::optional<Day> dayOf(Date date);
// The first instant of a day in the default zone; nothing for a day that does not exist.
std::optional<Date> startOf(Day day);

// The scope's bounds, else the whole conversation; nothing without either.
std::optional<DateRange> seed(const FitInputs& inputs);

// The two quick presets, in order, with their names.
struct Quick {
    DatePreset preset;
    const char* name;
};
constexpr Quick quicks[] = {{DatePreset::sixMonths, "Last 6 months"}, {DatePreset::ninetyDays, "Last 3 months"}};

// "1,234 messages", 0 when the model cannot count the preset.
std::string quickCount(std::optional<int64_t> count);
// A quick preset: sets it with the place remembered and a render, unless it is current.
void applyQuick(AppModel& model, DatePreset preset);
// "Use These Dates": the earlier date's whole day to the later date's whole day.
void applyDates(AppModel& model, Date from, Date to);

}  // namespace ExactDates
}  // namespace ostrel
