#pragma once

// A conversation's entry in the message-search index.

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct MessageRecord;

// One conversation's entry in the message-search index: its message texts and, made once,
// the folded lower-case haystack that every keystroke searches with one byte search.
struct ConversationContent {
    std::vector<std::string> messages;  // as given, in record order; snippets are cut from these
    std::string haystack;               // each message folded and lower-cased, joined with "\n"

    explicit ConversationContent(std::vector<std::string> messages);

    // The entry of a conversation from its records as the reader returns them; the texts
    // are moved out of the records, without the slack they were built with.
    static ConversationContent ofRecords(std::vector<MessageRecord>&& records);

    // The text split at every white-space character (line breaks included), the empty
    // pieces dropped and the rest joined with one space: runs of white space become one
    // space and white space at either end goes. A character is a grapheme cluster, so a
    // mark that clings to a space goes with it.
    static std::string fold(std::string_view text);

    bool operator==(const ConversationContent&) const = default;
};

}  // namespace ostrel
