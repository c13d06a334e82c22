#pragma once

// What the detail page hands the transcript view, worked out from the model: the scroll
// key, the reading page's inputs and subtitle, and the selection's text for find.

#include "app/model/ConversationStats.h"
#include "app/model/ModelValues.h"

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class AppModel;

namespace TranscriptFeed {

// The conversation and the date range on screen: "ID|all", or "ID|LOWER-UPPER" with each
// bound's seconds since 1970 written with at least one fraction digit.
std::string scrollKey(const std::optional<std::string>& selectedID, const std::optional<DateRange>& bounds);
// "June 1, 2024 to June 30, 2024  ·  1,234 messages  ·  1 not shown  ·  12 reactions"; empty
// without both dates. `notShown` counts the rows of the range left out of the transcript.
std::string readingSubtitle(const std::optional<ConversationStats>& stats, int64_t notShown = 0);
// The name shown for "Them": the title's first word, never for groups or anonymized speakers.
std::optional<std::string> themName(const std::string& pageTitle, bool isGroup, bool anonymized);
// The selected transcript text, line breaks trimmed from both ends; nothing for an empty
// selection, one past the text, or one of line breaks alone.
std::optional<std::string> selectedText(const std::string& payload, const std::optional<TextRange>& range);
// A date written with the wide month name, the day and the year in the user's locale.
std::string longDate(Date date);

}  // namespace TranscriptFeed

}  // namespace ostrel
