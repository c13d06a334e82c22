// export DB CONVERSATION_ID --format F --dir DIR [options]: one conversation saved as a
// file the way the application's export saves it: the scope read as `transcript` reads
// it, the file named as the save panel proposes (in the locale of LC_ALL/LANG and the zone
// of TZ), and written atomically into DIR without ever replacing a file already there.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/documents/NewFile.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/PDFFile.h"
#include "tools/kit/ScopeOptions.h"

#include <cstring>
#include <filesystem>
#include <iostream>

namespace ostrel::kit {
namespace {

// The error number comes in as an argument instead of being read from errno, since calls made
// between the failure and this message could have changed errno.
std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error) + ".";
}

// The options checked here, from the format to the date pair, are settled before the database is
// loaded, so a mistyped command line ends in a UsageError without reading anything. After that, a
// run that saves nothing prints its reason on stderr and returns 1, and a saved file gives its
// path on stdout and 0.
int runExport(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "from", "to", "format", "dir", "redact", "remove"},
                              {"anonymize", "drop-attachments", "drop-reactions", "no-events"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& id = arguments.positional(1, "CONVERSATION_ID");
    if (arguments.positionals().size() > 2)
        throw UsageError("one conversation only");
    const auto format = exportFormat(arguments.option("format").value_or(""));
    if (!format)
        throw UsageError("--format takes txt, jsonl, csv, docx, xlsx or pdf");
    const auto dir = arguments.option("dir");
    if (!dir || dir->empty())
        throw UsageError("--dir names the folder the file is written into");
    // The two sides differ exactly when one option is given and the other is not; both or neither
    // pass.
    if (arguments.option("from").has_value() != arguments.option("to").has_value())
        throw UsageError("--from and --to go together");
    const ScopeOptions options = scopeOptions(arguments);

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    // System events are read for group conversations only. In a one-to-one conversation this is
    // false even without --no-events.
    const bool events = options.settings.showSystemEvents && conversation.isGroup;
    const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, events);
    const Export::Scope scope =
        options.settings.scope(options.dateRange, Export::knownNames(conversation, loaded.resolvedLabels, {}));

    // One naming object supplies both the file name and the title handed to the renderer, so
    // anonymizing or removing kinds of text affects the two alike.
    const ExportNaming naming{ConversationFile::pageTitle(conversation), conversation.isGroup, options.settings.anonymizeSpeakers,
                              options.settings.enabledScrubbers};
    // Stays empty without --from and --to, and the name is then built without dates.
    std::optional<DateRange> bounds;
    if (options.dateRange)
        bounds = DateRange{options.dateRange->lower, options.dateRange->upper};
    const std::string name = naming.savedFile(bounds, rawValue(*format));

    // Three results are possible: no value when the range holds nothing to save, a value that is
    // not ok and carries a reason, or the finished bytes.
    const std::optional<DocumentBytes> file = ConversationFile::bytes(
        *format, conversation, read, scope, options.redactions, naming.shownTitle(), pdfFile);
    // An empty refusal stands for success below, so each failing branch has to put text in it;
    // without text the path would be printed as saved with exit code 0.
    std::string refusal;
    if (!file)
        refusal = "There is nothing to save in this date range.";
    else if (!file->ok())
        refusal = file->reason();
    else {
        // A taken name is told apart from a failed write because only the latter has a system
        // error number to explain.
        const NewFile::Result result = NewFile::write(*dir, name, file->bytes());
        if (result.outcome == NewFile::Outcome::nameTaken)
            refusal = "A file named \u201C" + name + "\u201D already exists in " + *dir + ".";
        else if (result.outcome == NewFile::Outcome::failed)
            refusal = systemError("Could not save " + (std::filesystem::path(*dir) / name).string(), result.error);
    }
    if (!refusal.empty()) {
        std::cerr << refusal << '\n';
        return 1;
    }
    // Only the path goes to stdout, so a script can take the output as the file's location.
    std::cout << (std::filesystem::path(*dir) / name).string() << '\n';
    return 0;
}

const Registration exportRegistration(
    {"export",
     "DB CONVERSATION_ID --format txt|jsonl|csv|docx|xlsx|pdf --dir DIR [--contacts VCF] "
     "[--from YYYY-MM-DD --to YYYY-MM-DD] [--anonymize] [--drop-attachments] [--drop-reactions] [--no-events] "
     "[--redact GUID[:LO-HI]]… [--remove phone,email,postalAddress,otp]",
     "one conversation saved into DIR as the app exports it, named as the save panel proposes (locale of "
     "LC_ALL/LANG, zone of TZ); never replaces a file",
     runExport});

}  // namespace
}  // namespace ostrel::kit
