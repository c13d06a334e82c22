#pragma once

// Whether a scope's identity scrub would leave every name of a transcript as it is: the
// speakers and reaction authors, the header identifier, the group's name and members and
// the system-event lines. Only then may a caller write the transcript straight from the
// records it holds, with the detection cache's items, instead of the whole Export render.

#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <optional>
#include <span>
#include <string>

namespace ostrel {

struct ScopeRender {
    // Writes one probe line per distinct name (and one more) both ways, through the Export
    // render with the scope's categories and through the plain text writer, and compares.
    static bool namesAreUnchanged(std::span<const MessageRecord> records, const std::string& number,
                                  const Export::Scope& scope, const std::optional<Transcript::GroupRenderInfo>& group,
                                  std::span<const Transcript::SystemEvent> events);
};

}  // namespace ostrel
