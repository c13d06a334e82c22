// search DB QUERY [--contacts VCF]: the conversations a typed query finds, in the order the
// sidebar shows them, with the excerpt of each message match and its highlighted range.

#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/conversations/ConversationSearch.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// The message-search content of every conversation, read as the application reads it.
ConversationSearch::Index searchIndex(const ConversationLoader::Result& loaded)
{
    // One reader serves every conversation. Passing false leaves out the group event lines, since
    // only the records go into the index.
    const ConversationReader reader{*loaded.db, loaded.resolvedLabels};
    ConversationSearch::Index index;
    // The key is the conversation's id, which is how runSearch finds the content again from a hit.
    for (const Conversation& conversation : loaded.conversations)
        index.emplace(conversation.id, ConversationContent::ofRecords(reader.read(conversation, false).records));
    return index;
}

int runSearch(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& query = arguments.positional(1, "QUERY");
    if (arguments.positionals().size() > 2)
        throw UsageError("one query only (quote a query with spaces)");

    // Every conversation is read in full before the query runs, so the time taken grows with the
    // whole database and not with the number of hits.
    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const ConversationSearch::Index index = searchIndex(loaded);
    for (const ConversationSearch::Hit& hit : ConversationSearch::run(query, loaded.conversations, index)) {
        Json line;
        line["id"] = hit.id;
        line["displayName"] = hit.conversation.displayName;
        // A set snippetQuery marks a match in message text; without it the hit came from a name or
        // number.
        line["match"] = hit.snippetQuery ? "message" : "identity";
        // The key is set to null first, so it is present on every line: identity hits keep the
        // null, and so does a message hit for which no excerpt is found.
        line["snippet"] = nullptr;
        if (hit.snippetQuery) {
            if (const auto found = index.find(hit.id); found != index.end()) {
                if (const auto snippet = ConversationSearch::snippet(found->second, query)) {
                    // The two offsets count UTF-16 units within the excerpt, not bytes of the
                    // UTF-8 output. An emoji outside the basic plane counts as 2 units but takes 4
                    // bytes, so a reader working on bytes must convert them.
                    line["snippet"] = Json{{"text", snippet->text},
                                           {"highlight", Json::array({snippet->highlight.lower,
                                                                      snippet->highlight.upper})}};
                }
            }
        }
        writeLine(std::cout, line);
    }
    return 0;
}

const Registration searchRegistration({"search", "DB QUERY [--contacts VCF]",
                                 "the conversations a query finds (names and numbers first, then message text) "
                                 "with the excerpt of each message match; highlight in UTF-16 units",
                                 runSearch});

}  // namespace
}  // namespace ostrel::kit
