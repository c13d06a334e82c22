#pragma once

// The sentences of setup and the database screens as this platform shows them, the date
// of the current terms, and the diagnostics of an unsupported database.

#include "ostrelkit/messagesdb/SchemaProblem.h"

#include <string>
#include <string_view>
#include <vector>

#include <unicode/locid.h>

namespace ostrel {

// The platform's wording of a setup text. Bold runs are marked **like this**.
std::string setupText(std::string_view original);

// "June 16, 2026" for "2026-06-16" in an English (United States) locale: the version as a
// long date of `locale`, or the version itself when it is not a yyyy-MM-dd date.
std::string termsDate(std::string_view version, const icu::Locale& locale);
std::string termsDate(std::string_view version);

// The text "Copy Details" copies: a heading, the system line, then one "  • " line per
// problem; lines joined by a line feed, none after the last problem.
std::string unsupportedDiagnostics(const std::vector<SchemaProblem>& problems, std::string_view systemLine);
// "Linux: " and the distribution's name and version.
std::string systemLine();

// The maker's site that serves the terms, the privacy policy and the acceptable use
// policy, and the support pages.
inline constexpr std::string_view makerSite = "https://ostrel.org";

}  // namespace ostrel
