// Which group chats are one group: same people or a shared link, never two names.

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/conversations/NameAwareUnion.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Summary = ChatDatabase::GroupConversationSummary;

namespace {

// Leaving out `name` or `groupID` in a table row means the chat has none.
struct GroupChat {
    int64_t id;
    std::vector<int64_t> handles;
    std::optional<std::string> name;
    std::optional<std::string> groupID;
};

// Handles 1 to 6 are people, 10 is the e-mail address of the person behind handle 1, 99
// the owner's number; 70 has no row in the handle table.
std::vector<std::set<int64_t>> grouped(const std::vector<GroupChat>& chats,
                                       const ChatDatabase::GroupChatLinks& links = {})
{
    // The owner's number is written with punctuation here but passed to `groupGroups` as
    // "+14155550100", so the owner is recognised only if both are normalized. Handle 70 is left
    // out on purpose.
    std::map<int64_t, std::string> labels{{10, "Ann@Example.com"}, {99, "+1 (415) 555-0100"}};
    for (int64_t h = 1; h <= 6; ++h)
        labels[h] = "+1555000000" + std::to_string(h);
    // Handles 1 and 10 get the same person, "p-ann", so rosters {1, 2} and {10, 2} count as the
    // same people.
    const auto keys = Conversations::personKeys(labels, {{1, "p-ann"}, {10, "p-ann"}}, {}, "US");
    std::vector<Summary> summaries;
    for (const GroupChat& chat : chats) {
        Summary s;
        s.chatID = chat.id;
        s.participantHandles = chat.handles;
        s.displayName = chat.name;
        s.groupID = chat.groupID;
        s.guid = "g" + std::to_string(chat.id);
        // Uses the row id as the date, so no two chats with different ids tie.
        s.lastMessageDate = Date{static_cast<double>(chat.id)};
        summaries.push_back(s);
    }
    const auto grouped =
        Conversations::groupGroups(summaries, labels, {}, {}, keys, links, TextSet{"+14155550100"}, "US");
    std::vector<std::set<int64_t>> out;
    for (const Conversation& c : grouped)
        out.push_back(c.chatIDs);
    // Sorts the sets so the expected tables need not depend on the order in which conversations
    // are listed.
    std::sort(out.begin(), out.end());
    return out;
}

using Groups = std::vector<std::set<int64_t>>;

}  // namespace

TEST(NameAwareUnion, NeverJoinsTwoNames)
{
    // Elements 0 and 3 carry the name "x", 2 carries "y" and 1 has none.
    NameAwareUnion sets({"x", std::nullopt, "y", "x"});
    // The unnamed element 1 becomes the root and takes over "y" from 2, which is why joining it
    // with 0 is refused next.
    sets.unite(2, 1);
    EXPECT_EQ(sets.find(2), 1u) << "the smaller root wins";
    sets.unite(0, 1);  // would carry x and y
    EXPECT_EQ(sets.find(0), 0u);
    // Both sides are named "x", and equal names may join.
    sets.unite(3, 0);
    EXPECT_EQ(sets.find(3), 0u);
    // One name is left per named root: "x" at 0 and "y" at 1.
    EXPECT_EQ(sets.rootNames.size(), 2u);
    EXPECT_EQ(sets.groups(), (std::vector<std::vector<size_t>>{{0, 3}, {1, 2}}));
}

// Each case runs the whole grouping. An unnamed chat joins a named one with the same people while
// that is the sole name. With both "Family" and "Work" present, the unnamed chats 3 and 4 join
// each other instead. In the link cases the keys are taken in sorted order: once "k1" has put chat
// 2 in a set named X, "k2" can no longer bring in Y.
TEST(GroupGrouping, JoinedOrKeptApart)
{
    const struct {
        const char* what;
        std::vector<GroupChat> chats;
        ChatDatabase::GroupChatLinks links;
        Groups expected;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"same people, one named", {{1, {1, 2}, "Family"}, {2, {2, 1}}}, {}, {{1, 2}}},
        {"names differing in case and spacing",
         {{1, {1, 2}, "Family  Reunion"}, {2, {1, 2}, " family\nREUNION "}},
         {},
         {{1, 2}}},
        {"same people, two names and an unnamed chat",
         {{1, {1, 2}, "Family"}, {2, {1, 2}, "Work"}, {3, {1, 2}}, {4, {1, 2}}},
         {},
         {{1}, {2}, {3, 4}}},
        {"other people", {{1, {1, 2}}, {2, {1, 3}}}, {}, {{1}, {2}}},
        {"the owner is no member", {{1, {1, 2, 99}}, {2, {1, 2}}}, {}, {{1, 2}}},
        {"one person on two handles", {{1, {1, 2}}, {2, {10, 2}}}, {}, {{1, 2}}},
        {"handles without a row compare by row id", {{1, {70, 2}}, {2, {2, 70}}}, {}, {{1, 2}}},
        {"owner-only chats stay alone", {{1, {99}}, {2, {}}}, {}, {{1}, {2}}},
        {"shared lookup identifier", {{1, {1, 2}}, {2, {3, 4}}}, {{1, {"chat7"}}, {2, {"chat7"}}}, {{1, 2}}},
        {"shared lookup identifier, two names",
         {{1, {1, 2}, "A"}, {2, {3, 4}, "B"}},
         {{1, {"chat7"}}, {2, {"chat7"}}},
         {{1}, {2}}},
        {"group ids trimmed of spaces",
         {{1, {1, 2}, std::nullopt, "  abc"}, {2, {3, 4}, std::nullopt, "abc\t"}},
         {},
         {{1, 2}}},
        {"group ids of spaces only", {{1, {1, 2}, std::nullopt, "  "}, {2, {3, 4}, std::nullopt, "  "}}, {}, {{1}, {2}}},
        // A (named X) and B share key "k1", B and C (named Y) share "k2": k1 is joined first.
        {"first link key wins",
         {{1, {1}, "X"}, {2, {2}}, {3, {3}, "Y"}},
         {{1, {"k1"}}, {2, {"k1", "k2"}}, {3, {"k2"}}},
         {{1, 2}, {3}}},
        {"first link key wins, other way round",
         {{1, {1}, "X"}, {2, {2}}, {3, {3}, "Y"}},
         {{1, {"k2"}}, {2, {"k1", "k2"}}, {3, {"k1"}}},
         {{1}, {2, 3}}},
        // The roster pass runs first: 1 and 2 join as "Hikers"; the link to "Bikers" is refused.
        {"roster before links",
         {{1, {1, 2}, "Hikers"}, {2, {1, 2}}, {3, {5, 6}, "Bikers"}},
         {{2, {"k"}}, {3, {"k"}}},
         {{1, 2}, {3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grouped(c.chats, c.links), c.expected) << c.what;
}

TEST(GroupGrouping, ListOrderAndNormalizedNames)
{
    // Each chat has its own single handle and no links, so nothing joins and the list order alone
    // is tested.
    std::vector<Summary> summaries(3);
    for (int64_t i = 0; i < 3; ++i) {
        summaries[i].chatID = i + 1;
        summaries[i].participantHandles = {i + 1};
        summaries[i].guid = std::string(1, static_cast<char>('c' - i));  // c, b, a
        // Chat 1 is the newest; chats 2 and 3 tie.
        summaries[i].lastMessageDate = Date{i == 0 ? 5.0 : 1.0};
    }
    const auto ordered = Conversations::groupGroups(summaries, {}, {}, {}, {}, {}, {}, "US");
    ASSERT_EQ(ordered.size(), 3u);
    // The newest comes first despite having the largest id. The tie is then settled by id,
    // "chat:a" before "chat:b", the reverse of their input order.
    EXPECT_EQ(ordered[0].id, "chat:c");
    EXPECT_EQ(ordered[1].id, "chat:a");
    EXPECT_EQ(ordered[2].id, "chat:b");
    // "chat:a" is the third chat, with handle 3. No address is given for it, so the identifier
    // falls back to "h3".
    EXPECT_EQ(ordered[1].identifiers, (TextSet{"h3"}));

    // The em space U+2003 counts as white space like the ordinary blank: runs shrink to one space
    // and the ends are trimmed.
    EXPECT_EQ(Conversations::normalizedGroupName(" STRASSE\u2003 Gang\n"), "strasse gang");
    // The decomposed accent comes out in composed form, so both spellings of a name compare equal.
    EXPECT_EQ(Conversations::normalizedGroupName("Cafe\u0301"), "caf\u00e9");
    // A blank name becomes no name at all, so it cannot keep two chats apart.
    EXPECT_EQ(Conversations::normalizedGroupName(" \n\t"), std::nullopt);
    EXPECT_EQ(Conversations::normalizedGroupName(std::nullopt), std::nullopt);
}
