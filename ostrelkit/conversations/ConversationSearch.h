#pragma once

// Filters the conversation list for a typed query, by name, number and message text.

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/ConversationContent.h"
#include "ostrelkit/base/IntRange.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Filters the conversation list for a typed query. A conversation matches by its identity
// (name, a participant's label or handle, the digits of a phone number) or by the text of
// its messages; identity matches come first. Pure functions: any thread may call them.
struct ConversationSearch {
    ConversationSearch() = delete;

    struct Hit {
        Conversation conversation;
        // Absent for an identity match; for a message match, the query trimmed of
        // surrounding white space, in the case it was typed.
        std::optional<std::string> snippetQuery;
        std::string id;  // the conversation's id

        bool operator==(const Hit&) const = default;
    };

    // The excerpt a row shows under a message match: at most 36 characters of context on
    // each side of the match, with "…" where the message goes on. The application shows the
    // `highlight` part in the accent colour, in bold.
    struct Snippet {
        std::string text;
        IntRange highlight;  // UTF-16 code units of `text`

        bool operator==(const Snippet&) const = default;
    };

    // Message-search entries by conversation id. An empty index finds by name and number only.
    using Index = std::unordered_map<std::string, ConversationContent>;
    // The same entries kept in id order, as the application model builds them.
    using OrderedIndex = std::map<std::string, ConversationContent>;

    static constexpr size_t contextCharacters = 36;

    // Every conversation, in list order, for a query that is empty once trimmed; otherwise
    // the identity matches in list order, then the message matches in list order, each
    // conversation once. Names match when the query's characters appear in them in order,
    // gaps allowed; digits (3 or more in the query) match a contiguous run of a number's
    // digits; message text matches as a plain byte search in the folded lower-case haystack.
    static std::vector<Hit> run(std::string_view query, const std::vector<Conversation>& conversations,
                                const Index& index);
    static std::vector<Hit> run(std::string_view query, const std::vector<Conversation>& conversations,
                                const OrderedIndex& index);

    // The excerpt around the first case-insensitive occurrence of the trimmed query in the
    // first folded message that holds one; nothing when no message does.
    static std::optional<Snippet> snippet(const ConversationContent& content, std::string_view query);
};

}  // namespace ostrel
