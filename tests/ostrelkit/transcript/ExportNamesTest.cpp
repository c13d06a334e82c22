/*
 * Checks how an export names people and prepares records, using hand-built conversations and no
 * database. The first tests cover the names known for each speaker, which anonymizing later looks
 * for in message bodies, and the title and member lists of a group. The last one takes the same
 * four records through trimming alone, then through trimming, redaction and aliases together, so
 * that the effect of each step shows in the difference.
 */
#include "support/TranscriptTestSupport.h"

#include "ostrelkit/transcript/Export.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::record;

// The id, chat id and primary identifier are the same for every conversation built here; the tests
// vary only what naming depends on.
Conversation conversation(bool isGroup, std::string displayName, std::set<int64_t> targets,
                          std::vector<Participant> participants = {}, std::optional<std::string> groupName = {})
{
    return {.id = "chat:x",
            .displayName = std::move(displayName),
            .chatIDs = {1},
            .targetHandles = std::move(targets),
            .primaryIdentifier = "+14155550134",
            .isGroup = isGroup,
            .participants = std::move(participants),
            .groupName = std::move(groupName)};
}

TEST(ExportNames, OneToOneKnownNames)
{
    // Handle 9 is a target without a label and adds nothing. "Dana Smith" is both the display name
    // and a label, yet it is listed once, after the name already given.
    const std::map<int64_t, std::string> labels{{1, "Dana Smith"}, {2, "+14155550134"}, {3, "dana@example.com"},
                                                {4, "Dee"}};
    // An existing list is extended; numbers, addresses and repeats are not added.
    const auto names = Export::knownNames(conversation(false, "Dana Smith", {1, 2, 3, 4, 9}), labels,
                                          {{"Them", {"Danielle"}}, {"Me", {"Robin"}}});
    EXPECT_EQ(names, (Transcript::KnownNames{{"Them", {"Danielle", "Dana Smith", "Dee"}}, {"Me", {"Robin"}}}));
}

TEST(ExportNames, GroupKnownNames)
{
    const std::vector<Participant> people{
        Participant::member({.handleID = 1, .identifier = "+14155550101", .label = std::string("Sam")}),
        Participant::member({.handleID = 2, .identifier = "+14155550102"}),  // named by its resolved label
        Participant::member(
            {.handleID = 3, .identifier = "+14155550103", .isFormer = true}),  // no label at all: its number
        Participant::member({.handleID = 4, .identifier = "x", .label = std::string("Member 3")}),
        Participant::member({.handleID = 5, .identifier = "y", .label = std::string("Them")}),
        Participant::member({.handleID = 6, .identifier = "z", .label = std::string("Ana"), .isFormer = true}),
    };
    const std::map<int64_t, std::string> labels{{1, "Sam Lee"}, {2, "Kim Park"}};
    const auto names = Export::knownNames(conversation(true, "Trip", {1, 2, 3}, people), labels, {});
    // Sam's own label is the key and his resolved label the name to look for. Handle 2 has no
    // label of its own, so the resolved one serves as both. Ana has left and has no resolved
    // label, but keeps an entry with an empty list. The bare number, "Member 3" and "Them" are no
    // real names and get no entry.
    EXPECT_EQ(names, (Transcript::KnownNames{{"Sam", {"Sam Lee"}}, {"Kim Park", {"Kim Park"}}, {"Ana", {}}}));
}

TEST(ExportNames, GroupRenderInfo)
{
    const std::vector<Participant> people{
        Participant::member({.handleID = 1, .identifier = "+14155550101", .label = std::string("Sam")}),
        Participant::member({.handleID = 2, .identifier = "+14155550102"}),
        Participant::member(
            {.handleID = 3, .identifier = "+14155550103", .label = std::string("Ana"), .isFormer = true})};
    EXPECT_FALSE(Export::groupRenderInfo(conversation(false, "Dana", {1})));
    EXPECT_EQ(Export::groupRenderInfo(conversation(true, "Trip", {}, people, std::string("Trip"))),
              (Transcript::GroupRenderInfo{"Trip", {"Sam", "+14155550102"}, {"Ana"}}));
    // An empty group name is kept as it is and differs from an absent one. With none, the title is
    // made from the current members, so Ana is left out; if only former members remain, it falls
    // back to the display name.
    EXPECT_EQ(Export::groupRenderInfo(conversation(true, "Trip", {}, people, std::string("")))->name, "");
    EXPECT_EQ(Export::groupRenderInfo(conversation(true, "Trip", {}, people))->name, "Sam, +14155550102");
    EXPECT_EQ(Export::groupRenderInfo(conversation(true, "Shown", {}, {people[2]}))->name, "Shown");
}

TEST(ExportPrepared, TrimsRedactsAndAnonymizes)
{
    std::vector<MessageRecord> records{
        record("a", 1, "Them", "[photo]"),
        record("b", 2, "Them", "look [photo] at this, Dana"),
        record("c", 3, "Me", "secret stuff"),
        record("d", 4, "Me", "call 415-555-0134"),
    };
    records[0].hadAttachment = records[1].hadAttachment = true;
    records[1].reactions = {{"Me", "❤️"}};
    Export::Scope scope;
    scope.trim.dropAttachmentPlaceholders = true;

    // Without redactions: only the placeholder strip, every other record as it was.
    const auto plain = Export::preparedRecords(records, scope);
    // Record "a" held nothing but the placeholder and disappears, so four records become three. In
    // "b" the text closes up around the gap with a single space.
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].text, "look at this, Dana");
    EXPECT_EQ(plain[1], records[2]);

    RedactionSet manual;
    manual.add({"c", std::nullopt});
    scope.enabledScrubbers = {ScrubberCategory::phone};
    scope.anonymizeSpeakers = true;
    scope.trim.dropReactions = true;
    scope.knownNames = {{"Them", {"Dana"}}};
    const auto redacted = Export::preparedRedactedRecords(records, scope, manual);
    // Record "a" goes as before, and "c" goes because it is redacted whole.
    ASSERT_EQ(redacted.size(), 2u);
    // "Dana" is a known name of "Them", so the body gets the same alias as the speaker.
    EXPECT_EQ(redacted[0].text, "look at this, P2");
    EXPECT_EQ(redacted[0].speaker, "P2");
    EXPECT_TRUE(redacted[0].reactions.empty());
    EXPECT_EQ(redacted[1].text, "call [redacted]");
    EXPECT_EQ(redacted[1].speaker, "P1");
    EXPECT_EQ(redacted[1].guid, "d");

    // Kept reactions carry the aliases too.
    scope.trim.dropReactions = false;
    EXPECT_EQ(Export::unredactedPreparedRecords(records, scope)[0].reactions,
              (std::vector<Reaction>{{"P1", "❤️"}}));
}

}  // namespace
}  // namespace ostrel
