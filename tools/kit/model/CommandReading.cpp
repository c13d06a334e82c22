// reading DB CONVERSATION_ID [transcript options] [--prompt T] [--title T] [--subtitle S]
// [--them NAME] [--raw]: the transcript as the transcript view shows it, as JSON Lines: the
// shown text, then each stretch of one look with its transcript range, chip, link, tooltip
// and flagged category.

#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/ReadingDocument.h"

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"
#include "tools/kit/ScopeOptions.h"

#include <iostream>
#include <set>

namespace ostrel::kit {
namespace {

// Collects the start and end of each run. The set sorts them and merges equal positions, so runs
// of different kinds that share an edge produce one cut.
template <class Value>
void cuts(std::set<int64_t>& into, const Runs<Value>& runs)
{
    for (const Run<Value>& run : runs.all()) {
        into.insert(run.location);
        into.insert(run.end());
    }
}

// Prints location and length, not start and end: [5,7] covers units 5 to 11.
Json rangeJson(UnitRange range)
{
    return Json::array({range.location, range.length});
}

// Cuts the text wherever a role, chip, link, tooltip or highlight starts or ends, then prints one
// line per piece. Because no run changes inside a piece, looking up its first unit describes all
// of it. Positions count UTF-16 units, while the text line itself is UTF-8.
void writeStretches(std::ostream& out, const SurfaceText& text, bool raw)
{
    const StyledText& styled = text.styled();
    writeLine(out, Json{{"text", toUtf8(styled.text)}});
    // Both ends of the text are cuts too, so stretches without any run are printed as well. For a
    // text of 12 units with one run over 0 to 5, the cuts 0, 5 and 12 give [0,5] and [5,7].
    std::set<int64_t> bounds{0, styled.length()};
    cuts(bounds, styled.roles);
    cuts(bounds, styled.chips);
    cuts(bounds, styled.links);
    cuts(bounds, styled.tooltips);
    cuts(bounds, styled.highlights);
    // Each cut is paired with its successor, so the last cut only closes a stretch. An empty text
    // has the single cut 0 and prints no stretches.
    for (auto it = bounds.begin(); it != bounds.end() && std::next(it) != bounds.end(); ++it) {
        const UnitRange at{*it, *std::next(it) - *it};
        if (at.length <= 0)
            continue;
        Json line;
        line["at"] = rangeJson(at);
        const Run<TextRole>* role = styled.roles.at(at.location);
        line["role"] = role ? Json(std::string(roleName(role->value))) : Json(nullptr);
        // Only text copied from the transcript has a transcript range of its own.
        const std::optional<UnitRange> output = text.outputRange(at);
        // Outside raw mode the range is printed only if mapping it back to the document gives
        // exactly this stretch; otherwise "out" is null. In raw mode a range is always printed,
        // falling back to the stretch's own position.
        line["out"] = (raw || (output && text.docRange(*output) == at)) ? rangeJson(output.value_or(at)) : Json(nullptr);
        const Run<ChipStyle>* chip = styled.chips.at(at.location);
        line["chip"] = chip ? Json(static_cast<int>(chip->value)) : Json(nullptr);
        const Run<std::string>* link = styled.links.at(at.location);
        line["link"] = link ? Json(link->value) : Json(nullptr);
        const Run<std::string>* tooltip = styled.tooltips.at(at.location);
        line["tooltip"] = tooltip ? Json(tooltip->value) : Json(nullptr);
        const Run<SecretCategory>* category = styled.highlights.at(at.location);
        line["category"] = category ? Json(std::string(rawValue(category->value))) : Json(nullptr);
        writeLine(out, line);
    }
}

// Loads the conversation, renders it as plain text under the scope options, colours the result and
// prints it either as it is or as laid out by the reading page. The locals lean on one another:
// the conversation is a reference into loaded, and the request points at the redactions in
// options, so both must outlive the render.
int runReading(std::span<const std::string> args)
{
    const Arguments arguments(args,
                              {"contacts", "from", "to", "redact", "flags", "remove", "prompt", "title", "subtitle", "them"},
                              {"anonymize", "drop-attachments", "drop-reactions", "no-events", "raw"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& id = arguments.positional(1, "CONVERSATION_ID");
    if (arguments.positionals().size() > 2)
        throw UsageError("one conversation only");
    ScopeOptions options = scopeOptions(arguments);
    Export::Scope scope = options.settings.scope(options.dateRange);

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    // Group events are read only for a group conversation, and only if --no-events was not given.
    // This is worked out before scope is moved into the request.
    const bool events = scope.showSystemEvents && conversation.isGroup;
    const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, events);
    scope.knownNames = Export::knownNames(conversation, loaded.resolvedLabels, {});
    Export::RecordRender request;
    request.records = read.records;
    request.number = conversation.primaryIdentifier;
    request.formats = {Export::Format::txt};
    request.scope = std::move(scope);
    request.redactions = &options.redactions;
    // Reads the request's copy, because scope was moved from just above. Detection runs only if
    // --flags enabled a category; the default is none.
    request.detect = !request.scope.enabledDetectors.isEmpty();
    request.group = Export::groupRenderInfo(conversation);
    request.systemEvents = read.events;
    request.skipped = read.skipped;
    request.noteToSelf = conversation.isNoteToSelf;
    Export::Rendered rendered = Export::render(request);

    // A render without a result is replaced by the empty one, so the code below needs no special
    // case. The result is shared because the coloured transcript takes it along with the text.
    auto render = std::make_shared<const Transcript::RenderResult>(
        rendered.result.value_or(Transcript::RenderResult::empty()));
    U16String payload = render->text();
    // The prompt follows the transcript after a blank line, and is left out when the transcript is
    // empty. Coming last, it leaves the positions of the redaction and highlight marks unchanged.
    if (const std::optional<std::string> prompt = arguments.option("prompt"); prompt && !payload.empty())
        payload += u"\n\n" + toUtf16(*prompt);
    auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(payload, render->redactedMarks(), render->highlightMarks()), render, id);
    // Raw mode stops before the page is built, so --title, --subtitle and --them have no effect on
    // it.
    if (arguments.flag("raw")) {
        writeStretches(std::cout, *colored, true);
        return 0;
    }
    const std::optional<std::string> them = arguments.option("them");
    // The length passed is that of the transcript alone, not of the payload. With a transcript of
    // 100 units and the prompt "Hi", the payload has 104 units and the builder gets 100, which
    // marks where the transcript ends.
    const auto document = ReadingBuilder::build(
        colored, static_cast<int64_t>(render->text().size()), toUtf16(arguments.option("title").value_or("")),
        toUtf16(arguments.option("subtitle").value_or("")), them ? std::optional(toUtf16(*them)) : std::nullopt, {});
    writeStretches(std::cout, *document, false);
    return 0;
}

// Nothing refers to this object by name; it exists for its constructor, which takes the command's
// name, usage, summary and function.
const Registration readingRegistration(
    {"reading",
     "DB CONVERSATION_ID [--contacts VCF] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--anonymize] [--drop-attachments] "
     "[--drop-reactions] [--no-events] [--redact GUID[:LO-HI]]… [--flags all|none|CATEGORY,…] "
     "[--remove phone,email,postalAddress,otp] [--prompt TEXT] [--title T] [--subtitle S] [--them NAME] [--raw]",
     "the transcript as the reading page (or with --raw the coloured raw text) shows it, as JSON Lines: the text, "
     "then each stretch of one look",
     runReading});

}  // namespace
}  // namespace ostrel::kit
