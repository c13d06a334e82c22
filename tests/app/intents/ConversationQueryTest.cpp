/*
 * Checks how ConversationQuery looks up, suggests, searches and names conversations, using small
 * lists built by hand. No model or clock is involved: a list goes in, and entities or a name come
 * out. Two helpers keep the cases short, one building conversations and one reducing results to
 * their IDs.
 */
#include "app/intents/ConversationQuery.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// By default the name counts as a contact's and is shown unchanged; with contact false, shownName
// formats a phone number.
Conversation person(std::string id, std::string name, bool contact = true)
{
    Conversation c;
    c.id = std::move(id);
    c.displayName = std::move(name);
    c.isContact = contact;
    return c;
}

std::vector<std::string> ids(const std::vector<ConversationEntity>& entities)
{
    std::vector<std::string> found;
    for (const ConversationEntity& e : entities)
        found.push_back(e.id);
    return found;
}

TEST(ConversationQueryTest, IdsGiveTheirConversationsInListOrderEachOnce)
{
    const std::vector<Conversation> list{person("chat:a", "Ann"), person("chat:b", "Ben"), person("chat:c", "Cy")};
    const std::vector<ConversationEntity> found =
        ConversationQuery::entitiesFor({"chat:b", "chat:a", "chat:a", "chat:gone"}, list);
    // The request names b, a, a and an unknown ID. The result is a, then b: list order wins over
    // request order, the duplicate collapses and the unknown ID is dropped without an error.
    EXPECT_EQ(found, (std::vector<ConversationEntity>{{"chat:a", "Ann"}, {"chat:b", "Ben"}}));
}

TEST(ConversationQueryTest, SuggestionsAreTheFirstFifty)
{
    std::vector<Conversation> list;
    for (int i = 0; i < 120; ++i)
        list.push_back(person("chat:" + std::to_string(i), "Person " + std::to_string(i)));
    const std::vector<ConversationEntity> fifty = ConversationQuery::suggested(list);
    // With 120 conversations the cap applies, and the fiftieth entry is index 49. The list cut to
    // three below comes back whole.
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(fifty.front().id, "chat:0");
    EXPECT_EQ(fifty.back().id, "chat:49");
    list.resize(3);
    EXPECT_EQ(ids(ConversationQuery::suggested(list)), (std::vector<std::string>{"chat:0", "chat:1", "chat:2"}));
    EXPECT_TRUE(ConversationQuery::suggested({}).empty());
}

TEST(ConversationQueryTest, MatchingFindsNamesAndHandlesNeverMessageText)
{
    const std::vector<Conversation> list{person("chat:a", "Annabel Lee"), person("chat:b", "Ben Okafor"),
                                         person("chat:c", "+14155550100", false)};
    // Matching ignores case and may begin inside a word: "okaf" finds "Ben Okafor".
    EXPECT_EQ(ids(ConversationQuery::matching("okaf", list)), (std::vector<std::string>{"chat:b"}));
    // The digits run unbroken only in the stored +14155550100; the shown form, (415) 555-0100,
    // splits them with a hyphen.
    EXPECT_EQ(ids(ConversationQuery::matching("5550100", list)), (std::vector<std::string>{"chat:c"}));
    // Only the conversations' messages say "dinner"; no message text is searched.
    EXPECT_TRUE(ConversationQuery::matching("dinner", list).empty());
    // A query of nothing but spaces counts as no query and returns the whole list in its order.
    EXPECT_EQ(ids(ConversationQuery::matching("   ", list)), (std::vector<std::string>{"chat:a", "chat:b", "chat:c"}));
}

TEST(ConversationQueryTest, TheShownNameFollowsGroupThenContactThenNumber)
{
    Conversation number = person("chat:n", "+14155550100", false);
    EXPECT_EQ(ConversationQuery::shownName(number), "(415) 555-0100");
    EXPECT_EQ(ConversationQuery::shownName(person("chat:p", "+14155550100", true)), "+14155550100")
        << "a contact's name stands as it is";
    Conversation group = person("chat:g", "Weekend crew", true);
    // The conversation is both a contact and a group, so the result depends on which test comes
    // first: "Climbing" for the group, "Weekend crew" for the contact.
    group.isGroup = true;
    group.groupName = "Climbing";
    EXPECT_EQ(ConversationQuery::shownName(group), "Climbing") << "the group test comes before the contact test";
}

}  // namespace
}  // namespace ostrel::test
