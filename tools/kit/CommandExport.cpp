// export DB CONVERSATION_ID --format F --dir DIR [options]: one conversation saved as a
// file the way the application's export saves it: the scope read as `transcript` reads
// it, the file named as the save panel proposes (in the locale of LC_ALL/LANG and the zone
// of TZ), and written atomically into DIR without ever replacing a file already there.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/transcript/Export.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/PDFFile.h"
#include "tools/kit/ScopeOptions.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <unicode/timezone.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

namespace ostrel::kit {
namespace {

// Thrown for an error of the operation: the sentence goes to standard error, exit code 1.
struct Refusal {
    std::string reason;
};

// The title the page shows: a group's composed name, a contact's name, else the number in
// display form.
std::string pageTitle(const Conversation& conversation)
{
    if (conversation.isGroup)
        return ConversationLoader::composedGroupName(conversation);
    if (conversation.isContact)
        return conversation.displayName;
    return ConversationLoader::prettyNumber(conversation.displayName);
}

std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error) + ".";
}

// Writes the bytes to a hidden file in the folder, flushes them to disk, then gives them
// their name in one step that fails when the name is taken; the hidden file goes either way.
void writeNew(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path target = folder / name;
    std::string temporary = (folder / ".ostrel-export-XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw Refusal{systemError("Could not write into " + folder.string(), errno)};
    size_t written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += static_cast<size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the no-replace rename: a hard link never replaces either.
        if ((error == EINVAL || error == ENOSYS) && link(temporary.c_str(), target.c_str()) == 0)
            error = 0;
    }
    const bool renamed = error == 0 && !std::filesystem::exists(temporary);
    if (!renamed)
        unlink(temporary.c_str());
    if (error == EEXIST)
        throw Refusal{"A file named \u201C" + name + "\u201D already exists in " + folder.string() + "."};
    if (error != 0)
        throw Refusal{systemError("Could not save " + target.string(), error)};
}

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
    if (arguments.option("from").has_value() != arguments.option("to").has_value())
        throw UsageError("--from and --to go together");
    const ScopeOptions options = scopeOptions(arguments);

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    const bool events = options.settings.showSystemEvents && conversation.isGroup;
    ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, events);
    const Export::Scope scope =
        options.settings.scope(options.dateRange, Export::knownNames(conversation, loaded.resolvedLabels, {}));

    const ExportNaming naming{pageTitle(conversation), conversation.isGroup, options.settings.anonymizeSpeakers,
                              options.settings.enabledScrubbers};
    std::optional<DateRange> bounds;
    if (options.dateRange)
        bounds = DateRange{options.dateRange->lower, options.dateRange->upper};
    const std::string name = naming.savedFile(bounds, rawValue(*format));

    try {
        const ConversationFile source{.records = std::move(read.records),
                                      .number = conversation.primaryIdentifier,
                                      .title = naming.shownTitle(),
                                      .scope = scope,
                                      .redactions = options.redactions,
                                      .group = Export::groupRenderInfo(conversation),
                                      .systemEvents = std::move(read.events),
                                      .skipped = std::move(read.skipped),
                                      .noteToSelf = conversation.isNoteToSelf};
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        const DocumentBytes file = source.render(*format, *zone, pdfFile);
        if (!file.ok())
            throw Refusal{file.reason()};
        if (file.bytes().empty() && (*format == ExportFormat::txt || *format == ExportFormat::jsonl))
            throw Refusal{"There is nothing to save in this date range."};
        writeNew(*dir, name, file.bytes());
    } catch (const Refusal& refusal) {
        std::cerr << refusal.reason << '\n';
        return 1;
    }
    std::cout << (std::filesystem::path(*dir) / name).string() << '\n';
    return 0;
}

const Registration registration(
    {"export",
     "DB CONVERSATION_ID --format txt|jsonl|csv|docx|xlsx|pdf --dir DIR [--contacts VCF] "
     "[--from YYYY-MM-DD --to YYYY-MM-DD] [--anonymize] [--drop-attachments] [--drop-reactions] [--no-events] "
     "[--redact GUID[:LO-HI]]… [--remove phone,email,postalAddress,otp]",
     "one conversation saved into DIR as the app exports it, named as the save panel proposes (locale of "
     "LC_ALL/LANG, zone of TZ); never replaces a file",
     runExport});

}  // namespace
}  // namespace ostrel::kit
