/*
 * Combines the stored output options with the date range and known names of one conversation into
 * the scope of a render.
 */
#include "ostrelkit/documents/ExportSettings.h"

namespace ostrel {

Export::Scope ExportSettings::scope(std::optional<Export::DateRange> dateRange, Transcript::KnownNames knownNames) const
{
    Export::Scope scope;
    // An option added to the settings must be copied here too, or renders will not see it.
    scope.dateRange = dateRange;
    scope.trim = trim;
    scope.anonymizeSpeakers = anonymizeSpeakers;
    scope.showSystemEvents = showSystemEvents;
    scope.enabledScrubbers = enabledScrubbers;
    scope.enabledDetectors = enabledDetectors;
    scope.knownNames = std::move(knownNames);
    return scope;
}

}  // namespace ostrel
