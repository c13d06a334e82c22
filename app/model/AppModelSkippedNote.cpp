// The note under the page's facts on the rows of the range that could not be shown.

#include "app/model/AppModel.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// The wording for one reason. Both forms start with a space because they are appended straight
// after the count, and a reason without a row in the table would be counted in the total but never
// named.
struct Phrase {
    SkippedMessage::Reason reason;
    std::string_view one;
    std::string_view many;
};

// The order the reasons are named in, whatever the order of the rows.
constexpr std::array phrases{
    Phrase{SkippedMessage::Reason::emptyBody, " was empty", " were empty"},
    Phrase{SkippedMessage::Reason::invalidDate, " had no date", " had no date"},
    Phrase{SkippedMessage::Reason::unknownType, " is a type Ostrel cannot read", " are types Ostrel cannot read"},
    Phrase{SkippedMessage::Reason::unknownReaction, " is a reaction Ostrel cannot read",
           " are reactions Ostrel cannot read"},
};

}  // namespace

std::optional<std::string> AppModel::skippedNote(const std::vector<SkippedMessage>& skipped)
{
    std::map<SkippedMessage::Reason, int64_t> counts;
    for (const SkippedMessage& message : skipped)
        ++counts[message.reason];
    // Takes the echoes out of the map and leaves zero there, so the total below covers only the
    // rows named by reason. Indexing adds a zero entry when there were none, which changes no sum.
    const int64_t echoes = std::exchange(counts[SkippedMessage::Reason::echo], 0);
    int64_t shown = 0;
    for (const auto& [reason, count] : counts)
        shown += count;

    std::string note;
    if (shown >= 1) {
        note = shown == 1 ? "1 message" : std::to_string(shown) + " messages";
        note += " could not be shown: ";
        bool first = true;
        for (const Phrase& phrase : phrases) {
            // Two empty rows and one without a date give "3 messages could not be shown: 2 were
            // empty, 1 had no date."
            const int64_t count = counts[phrase.reason];
            if (count == 0)
                continue;
            if (!first)
                note += ", ";
            first = false;
            note += std::to_string(count);
            note += count == 1 ? phrase.one : phrase.many;
        }
        note += ".";
    }
    if (echoes >= 1) {
        // The space is needed only when the first sentence was written; echoes alone make the
        // whole note.
        if (!note.empty())
            note += " ";
        note += std::to_string(echoes) + " repeated " + (echoes == 1 ? "copy" : "copies") +
                " of your notes to self " + (echoes == 1 ? "is" : "are") + " left out.";
    }
    if (note.empty())
        return std::nullopt;
    return note;
}

}  // namespace ostrel
