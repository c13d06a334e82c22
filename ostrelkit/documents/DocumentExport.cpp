/*
 * Turns message records into a document model, a title block with day sections, in one pass that
 * keeps the order given. Each record is redacted first, and only one that still has a text can
 * open a section, move the date range or raise the count. The same clock gives the day that groups
 * messages, their times and the range in the title block, so these agree on the time zone.
 */
#include "ostrelkit/documents/DocumentExport.h"

#include "ostrelkit/base/WorkStop.h"

#include "ostrelkit/transcript/LocalClock.h"
#include "ostrelkit/transcript/Transcript.h"

namespace ostrel {

DocumentExport DocumentExport::build(std::span<const MessageRecord> records, const RedactionSet& redactions,
                                     std::string title, const icu::TimeZone& timeZone)
{
    Transcript::LocalClock clock(timeZone);
    const auto headerFormatter = Transcript::formatter("EEEE, MMMM d, yyyy", timeZone);

    DocumentExport document;
    std::optional<DaySection> open;
    std::string openKey;
    std::optional<Date> first;
    Date last;
    int64_t count = 0;
    for (const MessageRecord& record : records) {
        WorkStop::check();
        std::optional<std::string> body = Transcript::redactedText(record, redactions);
        // Skipping before the day is looked at means that a day whose messages are all removed
        // gets no header. A body that is present but empty is kept and counted.
        if (!body)
            continue;
        std::string key = clock.day(record.date);
        // The day is compared with the open section only, so March 4, March 5, March 4 gives three
        // sections.
        if (!open || key != openKey) {
            if (open && !open->messages.empty())
                document.sections.push_back(std::move(*open));
            open = DaySection{Transcript::format(*headerFormatter, record.date), {}};
            openKey = std::move(key);
        }
        open->messages.push_back(
            {record.speaker, clock.time(record.date), std::move(*body), reactionsInline(record.reactions)});
        if (!first)
            first = record.date;
        last = record.date;
        ++count;
    }
    if (open && !open->messages.empty())
        document.sections.push_back(std::move(*open));

    document.titleBlock.title = std::move(title);
    // The range follows the order given, not the calendar; a single kept message names its day
    // twice.
    if (first)
        document.titleBlock.dateRange = clock.day(*first) + " \u2013 " + clock.day(last);
    document.titleBlock.messageCount = count;
    return document;
}

std::string DocumentExport::reactionsInline(std::span<const Reaction> reactions)
{
    std::string text;
    for (const Reaction& reaction : reactions) {
        if (!text.empty())
            text += ' ';
        text += '[';
        text += reaction.by;
        text += ": ";
        text += reaction.emoji;
        text += ']';
    }
    return text;
}

}  // namespace ostrel
