#pragma once

// The words about the current scope: its title, its dates and its one-line summary. Fixed
// words are English; dates and numbers follow the process's default locale, zone and
// calendar.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/FitInputs.h"

#include <cstdint>
#include <optional>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Locale;
class TimeZone;
U_NAMESPACE_END

namespace ostrel::ScopeText {

// "Mar 5 to Jun 7" within the current year (of `now`); "Mar 5 to Jun 7, 2024" within
// another year; both with their year when the years differ.
std::string dates(DateRange range, Date now);
// A day as the long form of the scope's dates writes it ("Mar 5, 2024" in US English), in
// the given locale and zone.
std::string longDay(Date date, const icu::Locale& locale, const icu::TimeZone& zone);
// "Everything", "Last year", …; a custom range's dates, or "Custom dates" without one.
std::string title(const FitInputs& inputs, Date now);
// "1,234 messages · Mar 5, 2024 to Jun 7, 2024"; nothing without scope statistics.
std::optional<std::string> summary(const FitInputs& inputs);

// A count with the locale's grouping ("1,234").
std::string groupedNumber(int64_t value);

}  // namespace ostrel::ScopeText
