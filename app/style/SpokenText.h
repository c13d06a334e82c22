#pragma once

// The sentences a screen reader speaks where the visible text would be unclear or missing:
// a row's date, a flagged item in the review list and the button that redacts it, and how
// many conversations a search found.

#include "ostrelkit/base/Date.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <string>
#include <string_view>


namespace ostrel::SpokenText {

// Month name and day ("March 5"), with the year only when it differs from now's year
// ("March 5, 2024"); the year is judged, and the date shown, in `zone`; the order and
// language follow `locale`.
std::string day(Date date, Date now, const icu::TimeZone& zone, const icu::Locale& locale);

// "Title, preview" when the masked preview has no "•"; else the title alone when nothing is
// left without the bullets, or "Title ending rest".
std::string reviewItem(std::string_view title, std::string_view masked);

// "Redact " and reviewItem's label, its first character lower-cased when the second is a
// lower-case letter ("Redact card number", but "Redact API key").
std::string redact(std::string_view title, std::string_view masked);

// "1 conversation", "12 conversations".
std::string conversations(int count);

}  // namespace ostrel::SpokenText
