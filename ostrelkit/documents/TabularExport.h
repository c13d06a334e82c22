#pragma once

// A conversation as table rows, one flat row of text cells per message, for the Excel and
// CSV writers.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/Reaction.h"
#include "ostrelkit/redaction/RedactionSet.h"

#include <span>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace ostrel::TabularExport {

struct Row {
    std::string date;  // "yyyy-MM-dd"
    std::string time;  // "HH:mm"
    std::string speaker;
    std::string message;    // the body after redaction; may be empty
    std::string reactions;  // as DocumentExport::reactionsInline writes them
    bool hasAttachment = false;

    bool operator==(const Row&) const = default;
};

// One row per record that is not wholly redacted, in the order given, dates and times in
// `timeZone`.
std::vector<Row> rows(std::span<const MessageRecord> records, const RedactionSet& redactions,
                      const icu::TimeZone& timeZone);

// The same text as DocumentExport::reactionsInline.
std::string reactionsCell(std::span<const Reaction> reactions);

}  // namespace ostrel::TabularExport
