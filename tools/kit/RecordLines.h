#pragma once

// How the commands that read messages print them: one JSON line per record, per group
// event and per skipped row, the same fields in the same order wherever they appear.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"
#include "tools/kit/Output.h"

#include <iosfwd>
#include <span>

namespace ostrel::kit {

Json recordJson(const MessageRecord& record);
Json eventJson(const Transcript::SystemEvent& event);
Json skippedJson(const SkippedMessage& skipped);

void writeRecords(std::ostream& out, std::span<const MessageRecord> records);
void writeEvents(std::ostream& out, std::span<const Transcript::SystemEvent> events);
void writeSkipped(std::ostream& out, std::span<const SkippedMessage> skipped);

}  // namespace ostrel::kit
