#pragma once

// A conversation as a document, whatever the file format: a title block and the messages
// grouped into calendar-day sections. The Word and PDF writers draw it.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/Reaction.h"
#include "ostrelkit/redaction/RedactionSet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace ostrel {

struct DocumentExport {
    struct TitleBlock {
        std::string title;
        // "2024-03-04 – 2024-06-30": the days of the first and the last kept message in the
        // order given; none when no message was kept.
        std::optional<std::string> dateRange;
        int64_t messageCount = 0;

        bool operator==(const TitleBlock&) const = default;
    };

    struct Message {
        std::string speaker;
        std::string time;       // "HH:mm"
        std::string body;       // may be empty
        std::string reactions;  // "[by: emoji]" pieces joined by a space; empty without any

        bool operator==(const Message&) const = default;
    };

    struct DaySection {
        std::string header;  // "Tuesday, March 5, 2024"
        std::vector<Message> messages;

        bool operator==(const DaySection&) const = default;
    };

    TitleBlock titleBlock;
    std::vector<DaySection> sections;

    // The records in the order given, each body redacted, a wholly redacted message left
    // out; days, times and headers in `timeZone` with English names. A day that comes back
    // after another opens a section of its own.
    static DocumentExport build(std::span<const MessageRecord> records, const RedactionSet& redactions,
                                std::string title, const icu::TimeZone& timeZone);

    // "[Me: 👍] [Them: ❤️]": each reaction in order as "[by: emoji]", joined by one space.
    static std::string reactionsInline(std::span<const Reaction> reactions);

    bool operator==(const DocumentExport&) const = default;
};

}  // namespace ostrel
