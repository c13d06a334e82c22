/*
 * Makes one flat text row per record in a single pass, with the day and time read through one
 * clock in the caller's time zone and the body taken after redaction.
 */
#include "ostrelkit/documents/TabularExport.h"

#include "ostrelkit/base/WorkStop.h"

#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/transcript/LocalClock.h"
#include "ostrelkit/transcript/Transcript.h"

namespace ostrel::TabularExport {

std::vector<Row> rows(std::span<const MessageRecord> records, const RedactionSet& redactions,
                      const icu::TimeZone& timeZone)
{
    Transcript::LocalClock clock(timeZone);
    std::vector<Row> result;
    result.reserve(records.size());
    for (const MessageRecord& record : records) {
        WorkStop::check();
        std::optional<std::string> body = Transcript::redactedText(record, redactions);
        // No body means the record is wholly redacted and gets no row; an empty body still gives a
        // row, with an empty message.
        if (!body)
            continue;
        result.push_back({clock.day(record.date), clock.time(record.date), record.speaker, std::move(*body),
                          reactionsCell(record.reactions), record.hadAttachment});
    }
    return result;
}

std::string reactionsCell(std::span<const Reaction> reactions) { return DocumentExport::reactionsInline(reactions); }

}  // namespace ostrel::TabularExport
