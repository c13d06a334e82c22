#include "ostrelkit/conversations/ConversationSearch.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Snippet = ConversationSearch::Snippet;

namespace {

Conversation person(std::string id, std::string name, std::string primaryIdentifier)
{
    return {.id = std::move(id),
            .displayName = std::move(name),
            .chatIDs = {1},
            .targetHandles = {2},
            .identifiers = {primaryIdentifier},
            .lastMessageDate = Date{1'700'000'000},
            .messageCount = 3,
            .primaryIdentifier = primaryIdentifier,
            .isContact = true};
}

Conversation group(std::string id, std::string name, std::vector<Participant> participants)
{
    std::string primary = "group7";
    return {.id = std::move(id),
            .displayName = std::move(name),
            .chatIDs = {7},
            .targetHandles = {8, 9},
            .lastMessageDate = Date{1'700'000'000},
            .messageCount = 3,
            .primaryIdentifier = std::move(primary),
            .isGroup = true,
            .participants = std::move(participants)};
}

std::vector<std::string> ids(const std::vector<ConversationSearch::Hit>& hits)
{
    std::vector<std::string> out;
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.id, hit.conversation.id);
        out.push_back(hit.id + (hit.snippetQuery ? " [" + *hit.snippetQuery + "]" : ""));
    }
    return out;
}

const std::vector<Conversation> conversations{
    person("chat:ann", "Ann Lee", "+15551234567"),
    group("chat:club", "Book Club",
          {Participant::member({.handleID = 8, .identifier = "+447700900123", .label = "Priya"}),
           Participant::member({.handleID = 9, .identifier = "zoe@example.com", .isFormer = true})}),
    person("chat:jose", "Jos\u00E9 Mart\u00ED", "jose@example.com"),
    person("chat:composed", "Rene\u0301", "+15550000000"),
    person("chat:number", "+1 (555) 019-9812", "+15550199812"),
    person("chat:office", "Front Desk", "desk@example.com"),
};

const ConversationSearch::Index searchIndex{
    {"chat:ann", ConversationContent({"see you at the book fair", "ok"})},
    {"chat:office", ConversationContent({"Pizza?\n\nsee   you\tlater", "cafe\u0301 time", "\u0130zmir trip"})},
    {"chat:number", ConversationContent({"the B K C meeting"})},
    {"chat:club", ConversationContent({"Book night!"})},
};

}  // namespace

TEST(ConversationSearch, BlankQueryListsEveryConversationInOrder)
{
    for (const std::string query : {"", "  \n\t "}) {
        const auto hits = ConversationSearch::run(query, conversations, searchIndex);
        ASSERT_EQ(hits.size(), conversations.size());
        for (size_t i = 0; i < conversations.size(); ++i) {
            EXPECT_EQ(hits[i].conversation, conversations[i]);
            EXPECT_FALSE(hits[i].snippetQuery);
        }
    }
}

TEST(ConversationSearch, IdentityMatchesComeBeforeMessageMatches)
{
    const struct {
        std::string query;
        std::vector<std::string> hits;
    } cases[] = {
        // Names: the query's characters in order, gaps allowed, any case.
        {"bkc", {"chat:club"}},
        {" BKC\n", {"chat:club"}},
        {"ckb", {}},
        {"lee", {"chat:ann"}},
        // Participants: a label, then the identifier.
        {"priya", {"chat:club"}},
        {"zoe@", {"chat:club"}},
        // No diacritic folding, but canonically equal characters are equal.
        {"jose", {}},
        {"jos\u00E9", {"chat:jose"}},
        {"ren\u00E9", {"chat:composed"}},
        {"Rene", {}},
        // Digits: three or more, as a contiguous run of the primary identifier's or a
        // participant's digits, whatever punctuation either side uses.
        {"(555) 123", {"chat:ann"}},
        {"900-123", {"chat:club"}},
        {"555-0000", {"chat:composed"}},
        {"7700 912", {}},  // not contiguous
        // Two digits never match by digits ("45" is in Ann's number), only as characters
        // of a name, label or handle, in order.
        {"45", {}},
        {"98", {"chat:number"}},  // the name "+1 (555) 019-9812" holds a 9, then an 8
        // Message text: one byte search in the folded lower-case haystack, after the
        // identity matches; a conversation matching both ways is listed once.
        {"book", {"chat:club", "chat:ann [book]"}},
        {"b k c", {"chat:number [b k c]"}},
        {"See You", {"chat:ann [See You]", "chat:office [See You]"}},
        {"see  you", {}},  // the haystack holds single spaces only
        {"pizza? see", {"chat:office [pizza? see]"}},
        {"caf\u00E9", {}},  // the message has the decomposed form: bytes differ
        {"cafe\u0301", {"chat:office [cafe\u0301]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(ConversationSearch::run(c.query, conversations, searchIndex)), c.hits) << c.query;
}

TEST(ConversationSearch, WithoutAnIndexEntryOnlyIdentityMatches)
{
    EXPECT_EQ(ids(ConversationSearch::run("book", conversations, ConversationSearch::Index{})), (std::vector<std::string>{"chat:club"}));
    const ConversationSearch::Index other{{"chat:elsewhere", ConversationContent({"book"})}};
    EXPECT_EQ(ids(ConversationSearch::run("book", conversations, other)), (std::vector<std::string>{"chat:club"}));
}

TEST(ConversationSearch, SnippetFindsTheFirstMessageHoldingTheQuery)
{
    const ConversationContent content({"nothing here", "Pizza\n\ntonight?", "more PIZZA later"});
    EXPECT_EQ(ConversationSearch::snippet(content, "  pizza \n"), (Snippet{"Pizza tonight?", {0, 5}}));
    EXPECT_EQ(ConversationSearch::snippet(content, "pizza tonight"), (Snippet{"Pizza tonight?", {0, 13}}));
    EXPECT_EQ(ConversationSearch::snippet(content, "LATER"), (Snippet{"more PIZZA later", {11, 16}}));
    EXPECT_EQ(ConversationSearch::snippet(content, "pasta"), std::nullopt);
    EXPECT_EQ(ConversationSearch::snippet(content, " \n "), std::nullopt);
    EXPECT_EQ(ConversationSearch::snippet(ConversationContent({}), "pizza"), std::nullopt);
}

TEST(ConversationSearch, SnippetKeepsThirtySixCharactersEachSide)
{
    const auto text = [](size_t before, size_t after) {
        return std::string(before, 'b') + "MATCH" + std::string(after, 'a');
    };
    const struct {
        size_t before, after;
        Snippet expected;
    } cases[] = {
        {0, 0, {"MATCH", {0, 5}}},
        {36, 36, {text(36, 36), {36, 41}}},
        {37, 36, {"\u2026" + text(36, 36), {37, 42}}},
        {36, 37, {text(36, 36) + "\u2026", {36, 41}}},
        {100, 100, {"\u2026" + text(36, 36) + "\u2026", {37, 42}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConversationSearch::snippet(ConversationContent({text(c.before, c.after)}), "match"), c.expected)
            << c.before << ' ' << c.after;
}

TEST(ConversationSearch, SnippetCountsCharactersAndNeverCutsThem)
{
    // Alternately a family (four people joined by zero-width joiners: eleven UTF-16 units)
    // and a thumbs-up with a skin tone (two surrogate pairs): one character each.
    const auto emoji = [](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += i % 2 ? "\U0001F44D\U0001F3FD" : "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
        return out;
    };
    const auto snippet = ConversationSearch::snippet(ConversationContent({emoji(0, 40) + " ok " + emoji(0, 40)}), "OK");
    ASSERT_TRUE(snippet);
    // 36 characters each side: 35 emoji and a space.
    EXPECT_EQ(snippet->text, "\u2026" + emoji(5, 40) + " ok " + emoji(0, 35) + "\u2026");
    // Before the match: the ellipsis, 18 thumbs, 17 families and the space.
    EXPECT_EQ(snippet->highlight, (IntRange{1 + 18 * 4 + 17 * 11 + 1, 1 + 18 * 4 + 17 * 11 + 3}));

    // The match itself may be a surrogate pair; ranges count UTF-16 units.
    EXPECT_EQ(ConversationSearch::snippet(ConversationContent({"party \U0001F389 now"}), "\U0001F389"),
              (Snippet{"party \U0001F389 now", {6, 8}}));
}

TEST(ConversationSearch, SnippetComparesWholeCharacters)
{
    // "e" is not the accented character "e" + U+0301; the later plain "e" is found.
    EXPECT_EQ(ConversationSearch::snippet(ConversationContent({"cafe\u0301 end"}), "e"),
              (Snippet{"cafe\u0301 end", {6, 7}}));
    // Canonically equal characters match, and the excerpt keeps the message's own form.
    EXPECT_EQ(ConversationSearch::snippet(ConversationContent({"Caf\u00E9 time"}), "CAFE\u0301"),
              (Snippet{"Caf\u00E9 time", {0, 4}}));
    EXPECT_EQ(ConversationSearch::snippet(ConversationContent({"cafe\u0301 time"}), "caf\u00E9"),
              (Snippet{"cafe\u0301 time", {0, 5}}));
}

TEST(ConversationSearch, MessageHitWhoseSnippetFindsNothing)
{
    // The haystack has "i̇zmr" ("İ" lower-cased is "i" and a combining dot): the byte search
    // finds "i", but "İ" is one character that is not "i", so there is no excerpt.
    const std::vector<Conversation> travel{person("chat:izmir", "Travel", "+15550000001")};
    const ConversationSearch::Index izmir{{"chat:izmir", ConversationContent({"\u0130zmr"})}};
    EXPECT_EQ(ids(ConversationSearch::run("i", travel, izmir)), (std::vector<std::string>{"chat:izmir [i]"}));
    EXPECT_EQ(ConversationSearch::snippet(izmir.at("chat:izmir"), "i"), std::nullopt);
    EXPECT_EQ(ConversationSearch::snippet(izmir.at("chat:izmir"), "ZM"), (Snippet{"\u0130zmr", {1, 3}}));
}
