#pragma once

#include "ostrelkit/Log.h"
#include "ostrelkit/MessageRecord.h"
#include "ostrelkit/RawReaction.h"
#include "ostrelkit/SkippedMessage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// What the reader needs to know about one conversation to turn its rows into records:
// who "the other person" is, the labels of a group's senders, a group's roster, and
// whether these are the owner's notes to self. Immutable; shared freely between threads.
struct Extractor {
    std::set<int64_t> targetHandles;          // non-empty: a one-to-one conversation
    std::map<int64_t, std::string> handleLabels;
    std::set<int64_t> rosterHandles;          // a group's members and the owner's handles
    bool isNoteToSelf = false;

    // What one extraction carries from row to row.
    struct ExtractionState {
        std::vector<MessageRecord> records;
        std::vector<bool> incoming;           // parallel to records: not from the owner
        std::vector<SkippedMessage> skipped;
        std::unordered_map<std::string, size_t> indexByGUID;
        std::vector<RawReaction> rawReactions;
        std::map<std::string, std::map<std::string, std::string>> pollOptions;
    };

    // The speaker rule: "Me" for the owner (and for every row of notes to self), "Them"
    // for the other person of a one-to-one conversation, else the sender's label in a
    // group, or "Unknown sender".
    std::string label(bool isFromMe, int64_t handleID) const;

    // The stored-date rule as an SQL condition on the column expression `column`.
    static std::string knownDate(std::string_view column);

    // The "extractor" log category.
    static const Log& log();

    // Python's white space (str.isspace): the spaces and tabs of the text kernel together
    // with U+000A, U+000D, U+000B, U+000C, U+001C to U+001F, U+0085, U+2028 and U+2029.
    static bool isPythonWhitespace(char32_t scalar);
};

}  // namespace ostrel
