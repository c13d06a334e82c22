/*
 * Checks the sentence that tells how many messages were left out and why. Each row builds a list
 * of skipped messages from pairs of reason and count, and compares the note from the static
 * AppModel::skippedNote with the exact wording, or with no note at all for an empty list.
 */
#include "app/model/AppModel.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Reason = SkippedMessage::Reason;

// Pairs are expanded in the order given and a reason may come twice, so a row can scatter one
// reason through the list.
std::vector<SkippedMessage> rows(std::initializer_list<std::pair<Reason, int>> counts)
{
    std::vector<SkippedMessage> list;
    for (const auto& [reason, count] : counts)
        for (int i = 0; i < count; ++i)
            list.push_back(SkippedMessage{std::nullopt, reason});
    return list;
}

TEST(SkippedNoteTest, NamesEachReasonInItsOrderWithItsCount)
{
    struct Case {
        std::vector<SkippedMessage> skipped;
        std::optional<std::string> note;
    };
    // Echoes have a sentence of their own and stay out of the first total: echo, empty, echo gives
    // 1 message and 2 repeated copies. The other reasons come in a fixed order whatever the input
    // order: empty, no date, type, reaction. Each count picks its own singular or plural, and 1000
    // is written without a separator.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {rows({{Reason::emptyBody, 2}, {Reason::invalidDate, 1}}),
         "3 messages could not be shown: 2 were empty, 1 had no date."},
        {rows({{Reason::unknownReaction, 1}}), "1 message could not be shown: 1 is a reaction Ostrel cannot read."},
        {rows({{Reason::unknownReaction, 2}}), "2 messages could not be shown: 2 are reactions Ostrel cannot read."},
        {rows({{Reason::unknownType, 1}}), "1 message could not be shown: 1 is a type Ostrel cannot read."},
        {rows({{Reason::unknownType, 3}}), "3 messages could not be shown: 3 are types Ostrel cannot read."},
        {rows({{Reason::emptyBody, 1}}), "1 message could not be shown: 1 was empty."},
        {rows({{Reason::invalidDate, 2}}), "2 messages could not be shown: 2 had no date."},
        {rows({{Reason::echo, 1}}), "1 repeated copy of your notes to self is left out."},
        {rows({{Reason::echo, 3}}), "3 repeated copies of your notes to self are left out."},
        {rows({{Reason::echo, 1}, {Reason::emptyBody, 1}, {Reason::echo, 1}}),
         "1 message could not be shown: 1 was empty. 2 repeated copies of your notes to self are left out."},
        {rows({{Reason::unknownType, 1}, {Reason::unknownReaction, 1}, {Reason::invalidDate, 1},
               {Reason::emptyBody, 1}}),
         "4 messages could not be shown: 1 was empty, 1 had no date, 1 is a type Ostrel cannot read, 1 is a reaction "
         "Ostrel cannot read."},
        {rows({{Reason::emptyBody, 1000}}), "1000 messages could not be shown: 1000 were empty."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppModel::skippedNote(c.skipped), c.note) << c.note.value_or("(none)");
}

}  // namespace
}  // namespace ostrel::test
