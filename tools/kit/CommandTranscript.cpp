// transcript DB CONVERSATION_ID [options]: one conversation's transcript, as text or JSON
// Lines, in the time zone of TZ, through the whole export pipeline: date range, flagged
// items, automatic removals, manual redactions, identity scrub and the writers.

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Categories.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <charconv>
#include <iostream>
#include <memory>
#include <regex>

namespace ostrel::kit {
namespace {

// Midnight at the start of a local calendar day "YYYY-MM-DD" in the default time zone.
Date localMidnight(const std::string& text, std::string_view option)
{
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        throw UsageError(std::string(option) + " takes a day as YYYY-MM-DD, not \"" + text + "\"");
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.setLenient(false);
    calendar.clear();
    calendar.set(std::stoi(parts[1]), std::stoi(parts[2]) - 1, std::stoi(parts[3]), 0, 0, 0);
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status))
        throw UsageError(std::string(option) + " names no calendar day: \"" + text + "\"");
    return Date{millis / 1000.0};
}

// The day after a local day, at its midnight.
Date nextLocalMidnight(Date midnight)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.setTime(midnight.unixSeconds * 1000.0, status);
    calendar.add(UCAL_DATE, 1, status);
    return Date{calendar.getTime(status) / 1000.0};
}

int64_t number(std::string_view text, const std::string& whole)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError("--redact takes GUID or GUID:LO-HI, not \"" + whole + "\"");
    return value;
}

// "GUID" hides the whole message; "GUID:LO-HI" the UTF-16 units LO to HI of its body.
Redaction parseRedaction(const std::string& text)
{
    static const std::regex ranged(R"((.+):(\d+)-(\d+))");
    std::smatch parts;
    if (std::regex_match(text, parts, ranged)) {
        const int64_t lower = number(parts[2].str(), text);
        const int64_t upper = number(parts[3].str(), text);
        if (upper < lower)
            throw UsageError("--redact range ends before it starts: \"" + text + "\"");
        return Redaction{parts[1], IntRange{lower, upper}};
    }
    if (text.empty())
        throw UsageError("--redact needs a message guid");
    return Redaction{text, std::nullopt};
}

void writeReport(std::ostream& out, const Export::Rendered& rendered)
{
    std::map<std::string_view, const MessageRecord*> byGuid;
    for (const MessageRecord& record : rendered.records())
        if (record.guid)
            byGuid.emplace(*record.guid, &record);
    for (const DetectedSecret& item : rendered.detected) {
        Json line;
        line["guid"] = item.guid;
        line["category"] = std::string(rawValue(item.category));
        line["range"] = Json::array({item.range.lower, item.range.upper});
        if (const auto found = byGuid.find(item.guid); found != byGuid.end()) {
            const U16String body = toUtf16(found->second->text);
            if (item.range.lower >= 0 && item.range.upper <= static_cast<int64_t>(body.size()) &&
                !item.range.isEmpty())
                line["text"] = toUtf8(U16View(body).substr(static_cast<size_t>(item.range.lower),
                                                           static_cast<size_t>(item.range.length())));
        }
        writeLine(out, line);
    }
}

int runTranscript(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "from", "to", "format", "redact", "flags", "remove"},
                              {"anonymize", "drop-attachments", "drop-reactions", "no-events", "report"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& id = arguments.positional(1, "CONVERSATION_ID");
    if (arguments.positionals().size() > 2)
        throw UsageError("one conversation only");

    const std::string format = arguments.option("format").value_or("txt");
    if (format != "txt" && format != "jsonl")
        throw UsageError("--format takes txt or jsonl");
    Export::Scope scope;
    scope.trim.dropAttachmentPlaceholders = arguments.flag("drop-attachments");
    scope.trim.dropReactions = arguments.flag("drop-reactions");
    scope.anonymizeSpeakers = arguments.flag("anonymize");
    scope.showSystemEvents = !arguments.flag("no-events");
    scope.enabledDetectors = parseFlags(arguments.option("flags").value_or("none"));
    scope.enabledScrubbers = parseRemovals(arguments.option("remove").value_or("none"));
    const auto from = arguments.option("from");
    const auto to = arguments.option("to");
    if (from || to) {
        const Date lower = from ? localMidnight(*from, "--from") : Date{-1e18};
        // Records carry whole seconds: the last second of the day closes the range.
        const Date upper = to ? Date{nextLocalMidnight(localMidnight(*to, "--to")).unixSeconds - 1} : Date{1e18};
        if (upper < lower)
            throw UsageError("--to is before --from");
        scope.dateRange = Export::DateRange{lower, upper};
    }
    RedactionSet redactions;
    for (const std::string& text : arguments.options("redact"))
        redactions.add(parseRedaction(text));

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    const bool events = scope.showSystemEvents && conversation.isGroup;
    const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, events);
    scope.knownNames = Export::knownNames(conversation, loaded.resolvedLabels, {});

    Export::RecordRender request;
    request.records = read.records;
    request.number = conversation.primaryIdentifier;
    request.formats = {format == "txt" ? Export::Format::txt : Export::Format::jsonl};
    request.scope = std::move(scope);
    request.redactions = &redactions;
    request.detect = !request.scope.enabledDetectors.isEmpty();
    request.group = Export::groupRenderInfo(conversation);
    request.systemEvents = read.events;
    request.skipped = read.skipped;
    request.noteToSelf = conversation.isNoteToSelf;
    const Export::Rendered rendered = Export::render(request);

    std::cout << (format == "txt" ? rendered.txt.value_or("") : rendered.jsonl.value_or(""));
    if (arguments.flag("report"))
        writeReport(std::cout, rendered);
    return 0;
}

const Registration registration(
    {"transcript",
     "DB CONVERSATION_ID [--contacts VCF] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--format txt|jsonl] "
     "[--anonymize] [--drop-attachments] [--drop-reactions] [--no-events] [--redact GUID[:LO-HI]]… "
     "[--flags all|none|CATEGORY,…] [--remove phone,email,postalAddress,otp] [--report]",
     "one conversation's transcript on stdout in the zone of TZ; --report adds the flagged items as JSON Lines",
     runTranscript});

}  // namespace
}  // namespace ostrel::kit
