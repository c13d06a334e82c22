#pragma once

// A date written by an ICU skeleton ("yMMMMd", "MMMd", …): the locale picks the order and
// the words, so "October 16, 2026" in US English is "16 October 2026" in British.

#include "ostrelkit/base/Date.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <string>

namespace ostrel {

// In the default locale and zone unless others are given; empty when ICU cannot help.
std::string dateBySkeleton(Date date, const char* skeleton, const icu::Locale& locale = icu::Locale::getDefault(),
                           const icu::TimeZone* zone = nullptr);

}  // namespace ostrel
