#pragma once

// The user's output options that decide what a rendered transcript holds. Export All keeps
// one with its counts and compares it with the current one to know whether they still hold.

#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"

#include <optional>

namespace ostrel {

struct ExportSettings {
    Transcript::TrimOptions trim;
    bool anonymizeSpeakers = false;
    bool showSystemEvents = false;
    ScrubberCategorySet enabledScrubbers;
    SecretCategorySet enabledDetectors;

    // The scope of a render with these options, the given dates (none: the whole history)
    // and the conversation's known names.
    Export::Scope scope(std::optional<Export::DateRange> dateRange, Transcript::KnownNames knownNames = {}) const;

    bool operator==(const ExportSettings&) const = default;
};

}  // namespace ostrel
