// records DB CHAT_ROWID[,CHAT_ROWID…] [--target-handles ID,…] [--labels HANDLE=LABEL,…]
// [--note-to-self]: the message records of the chats as JSON Lines, then the rows that
// did not become records.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "tools/kit/Command.h"
#include "tools/kit/RecordLines.h"

#include <charconv>
#include <iostream>

namespace ostrel::kit {
namespace {

// Cuts the list at each comma and drops empty pieces, so "3,,7," gives "3" and "7", and an empty
// list gives no parts.
std::vector<std::string> splitCommas(const std::string& list)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        // On the last piece find returns npos, which is clamped to the list's size; start then
        // becomes size + 1 and ends the loop.
        const size_t end = std::min(list.find(',', start), list.size());
        if (end > start)
            parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

int64_t rowID(const std::string& text, std::string_view what)
{
    int64_t value = 0;
    // The whole text has to be the number: "12x" stops at the x, so end falls short and it is
    // refused, as is a value too large for 64 bits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(what) + " must be a row id, not \"" + text + "\"");
    return value;
}

int runRecords(std::span<const std::string> args)
{
    const Arguments arguments(args, {"target-handles", "labels"}, {"note-to-self"});
    const std::string& path = arguments.positional(0, "DB");
    // A set, so a chat named twice is extracted once.
    std::set<int64_t> chats;
    for (const std::string& id : splitCommas(arguments.positional(1, "CHAT_ROWID")))
        chats.insert(rowID(id, "a chat"));

    Extractor extractor;
    for (const std::string& list : arguments.options("target-handles"))
        for (const std::string& id : splitCommas(list))
            extractor.targetHandles.insert(rowID(id, "a target handle"));
    for (const std::string& list : arguments.options("labels")) {
        for (const std::string& entry : splitCommas(list)) {
            // The first equals sign splits the entry, so "5=a=b" labels handle 5 as "a=b". A label
            // cannot hold a comma, because the list was split at commas before this.
            const auto equals = entry.find('=');
            if (equals == std::string::npos)
                throw UsageError("a label is written HANDLE=LABEL, not \"" + entry + "\"");
            extractor.handleLabels[rowID(entry.substr(0, equals), "a labelled handle")] = entry.substr(equals + 1);
        }
    }
    extractor.isNoteToSelf = arguments.flag("note-to-self");

    ChatDatabase db(path);
    // The schema check comes before the read. A refused file gives exit code 3 with its reason on
    // standard error, so standard output stays empty.
    try {
        db.preflight();
    } catch (const UnsupportedSchemaError& error) {
        std::cerr << error.what() << '\n';
        return 3;
    }
    // The extraction runs on the connection that read passes in and is complete before the first
    // line is written.
    const Extraction extraction = db.read([&](SqliteConnection& c) { return extractor.extract(c, chats); });

    writeRecords(std::cout, extraction.records);
    writeSkipped(std::cout, extraction.skipped);
    return 0;
}

const Registration recordsRegistration({"records",
                                 "DB CHAT_ROWID[,CHAT_ROWID…] [--target-handles ID,…] [--labels HANDLE=LABEL,…] "
                                 "[--note-to-self]",
                                 "extract the message records of chats as JSON Lines, then the skipped rows",
                                 runRecords});

}  // namespace
}  // namespace ostrel::kit
