// transcript DB CONVERSATION_ID [options]: one conversation's transcript, as text or JSON
// Lines, in the time zone of TZ, through the whole export pipeline: date range, flagged
// items, automatic removals, manual redactions, identity scrub and the writers.

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Categories.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"
#include "tools/kit/ScopeOptions.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// Writes one line for each detected item. The item carries only a guid and a range, so the flagged
// text is cut again from the rendered record with that guid.
void writeReport(std::ostream& out, const Export::Rendered& rendered)
{
    // The keys are views and the values pointers into the rendered records, so those must stay
    // alive and unchanged while the map is in use. Records without a guid are left out, and the
    // first of two with the same guid is kept.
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
            // Ranges count UTF-16 units, so the text is converted before the cut and back after
            // it. In "é 123" the digits start at unit 2 but at byte 3 of the UTF-8 text.
            const U16String body = toUtf16(found->second->text);
            // The bounds are tested while still signed, because a negative lower would wrap in the
            // cast and substr throws on a start past the end. An item that fails the test is still
            // written, without its text.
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

    // The format and the scope options are checked before the database is loaded, so a mistyped
    // option fails at once.
    const std::string format = arguments.option("format").value_or("txt");
    if (format != "txt" && format != "jsonl")
        throw UsageError("--format takes txt or jsonl");
    ScopeOptions options = scopeOptions(arguments);
    Export::Scope scope = options.settings.scope(options.dateRange);
    const RedactionSet& redactions = options.redactions;

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    // Event lines are read only for a group, and only when the scope shows them.
    const bool events = scope.showSystemEvents && conversation.isGroup;
    const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, events);
    // The names depend on the conversation, so they can be filled in only after it is found, and
    // must be in place before the scope is moved into the request.
    scope.knownNames = Export::knownNames(conversation, loaded.resolvedLabels, {});

    Export::RecordRender request;
    request.records = read.records;
    request.number = conversation.primaryIdentifier;
    request.formats = {format == "txt" ? Export::Format::txt : Export::Format::jsonl};
    // From here on only request.scope may be read, as the detect line below does; the local scope
    // has been moved from.
    request.scope = std::move(scope);
    // The request keeps a pointer, so options, which owns the redactions, has to live until render
    // returns.
    request.redactions = &redactions;
    request.detect = !request.scope.enabledDetectors.isEmpty();
    request.group = Export::groupRenderInfo(conversation);
    request.systemEvents = read.events;
    request.skipped = read.skipped;
    request.noteToSelf = conversation.isNoteToSelf;
    const Export::Rendered rendered = Export::render(request);

    // Only the chosen format was requested; if its text is absent, nothing is printed.
    std::cout << (format == "txt" ? rendered.txt.value_or("") : rendered.jsonl.value_or(""));
    // The report follows the transcript on the same stream, so with jsonl its lines come straight
    // after the transcript's own.
    if (arguments.flag("report"))
        writeReport(std::cout, rendered);
    return 0;
}

const Registration transcriptRegistration(
    {"transcript",
     "DB CONVERSATION_ID [--contacts VCF] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--format txt|jsonl] "
     "[--anonymize] [--drop-attachments] [--drop-reactions] [--no-events] [--redact GUID[:LO-HI]]… "
     "[--flags all|none|CATEGORY,…] [--remove phone,email,postalAddress,otp] [--report]",
     "one conversation's transcript on stdout in the zone of TZ; --report adds the flagged items as JSON Lines",
     runTranscript});

}  // namespace
}  // namespace ostrel::kit
