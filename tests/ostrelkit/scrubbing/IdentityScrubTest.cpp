#include "support/TranscriptTestSupport.h"

#include "ostrelkit/scrubbing/IdentityScrub.h"
#include "ostrelkit/detection/SecretDetector.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::record;

constexpr ScrubberCategorySet phone{ScrubberCategory::phone};
constexpr ScrubberCategorySet email{ScrubberCategory::email};

MessageRecord withReactions(MessageRecord base, std::vector<Reaction> reactions)
{
    base.reactions = std::move(reactions);
    return base;
}

TEST(IdentityScrub, InactiveChangesNothing)
{
    const std::vector<MessageRecord> records{record("a", 1, "+1 (415) 555-0134", "hi")};
    const Transcript::GroupRenderInfo group{"+14155550134 and friends", {"+1 (415) 555-0134"}, {}};
    const IdentityScrub scrub({}, {}, records, group);
    EXPECT_TRUE(scrub.labelMap().empty());
    EXPECT_EQ(scrub.records(records), records);
    EXPECT_EQ(scrub.group(group), group);
    EXPECT_EQ(scrub.text("call 415-555-0134"), "call 415-555-0134");
    const Transcript::KnownNames known{{"+1 (415) 555-0134", {"Dana"}}};
    EXPECT_EQ(scrub.knownNames(known), known);
}

TEST(IdentityScrub, LabelsGetMemberNumbersInFirstOccurrenceOrder)
{
    // The label "Member 1" is taken by someone already, so numbering skips it; "Me" and
    // "Them" are never replaced; a repeated label keeps its first number.
    const std::vector<MessageRecord> records{
        withReactions(record("a", 1, "dana@example.com", "hi"), {{"Me", "👍"}, {"+1 415 555 0134", "❤️"}}),
        withReactions(record("b", 2, "Them", "yo"), {{"dana@example.com", "😂"}}),
        record("c", 3, "Member 1", "hey"),
        record("d", 4, "Sam", "ok"),
    };
    const Transcript::GroupRenderInfo group{"Trip", {"Sam", "dana@example.com"}, {"+44 20 7946 0958"}};
    const IdentityScrub scrub({ScrubberCategory::phone, ScrubberCategory::email}, {}, records, group);
    EXPECT_EQ(scrub.labelMap(), (IdentityScrub::LabelMap{{"dana@example.com", "Member 2"},
                                                          {"+1 415 555 0134", "Member 3"},
                                                          {"+44 20 7946 0958", "Member 4"}}));

    const auto scrubbed = scrub.records(records);
    ASSERT_EQ(scrubbed.size(), records.size());
    EXPECT_EQ(scrubbed[0].speaker, "Member 2");
    EXPECT_EQ(scrubbed[0].reactions[0].by, "Me");
    EXPECT_EQ(scrubbed[0].reactions[1].by, "Member 3");
    EXPECT_EQ(scrubbed[1].reactions[0].by, "Member 2");
    EXPECT_EQ(scrubbed[2], records[2]);  // nothing of it is in the map
    EXPECT_EQ(scrubbed[0].text, "hi");   // bodies stay

    const auto scrubbedGroup = scrub.group(group);
    EXPECT_EQ(scrubbedGroup->participantLabels, (std::vector<std::string>{"Sam", "Member 2"}));
    EXPECT_EQ(scrubbedGroup->formerLabels, (std::vector<std::string>{"Member 4"}));
}

TEST(IdentityScrub, IdentifierTest)
{
    struct Case {
        std::string label;
        ScrubberCategorySet categories;
        bool expected;
    };
    const Case cases[] = {
        {"+1 (415) 555-0134", phone, true},
        {"٠١٢", phone, true},             // Arabic-Indic digits count as digits
        {"12", phone, false},             // two digits: left to the removal finders, which find nothing
        {"Flat 12 Elm", phone, false},    // letters: no phone label
        {"1-800-FLOWERS", phone, false},  // letters, and not a number the matcher reports
        {"not@an address", email, true},  // any at sign does
        {"dana@example.com", phone, false},
        {"Dana", ScrubberCategorySet::all(), false},
        {"12 Elm Street", {ScrubberCategory::postalAddress}, true},
        {"dana at example dot com", email, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityScrub::isIdentifier(c.label, c.categories), c.expected) << c.label;
}

TEST(IdentityScrub, FreeTextsLoseLabelsAndRemovals)
{
    const std::vector<MessageRecord> records{record("a", 1, "+1 415 555 0134", "hi")};
    const IdentityScrub scrub(phone, {}, records, std::nullopt);
    // The label is replaced literally; another number becomes the redaction token.
    EXPECT_EQ(scrub.text("+1 415 555 0134 named the group"), "Member 1 named the group");
    EXPECT_EQ(scrub.text("Call (650) 253-0000 now"), "Call [redacted] now");
    const std::vector<Transcript::SystemEvent> events{{Date{5}, "+1 415 555 0134 added (650) 253-0000."}};
    EXPECT_EQ(scrub.events(events),
              (std::vector<Transcript::SystemEvent>{{Date{5}, "Member 1 added [redacted]."}}));
    const Transcript::GroupRenderInfo group{"Chat with +1 415 555 0134", {"+1 415 555 0134"}, {}};
    EXPECT_EQ(scrub.group(group)->name, "Chat with Member 1");
}

TEST(IdentityScrub, FlagCategoriesAloneScrubLabelsAndTexts)
{
    // A label that holds a flagged item is replaced, and the item in a free text is hidden.
    const std::string secret = "password: Tr0ub4dor&3x";
    const std::vector<MessageRecord> records{record("a", 1, secret, "hi"), record("b", 2, "Sam", "ok")};
    const IdentityScrub scrub({}, SecretCategorySet{SecretCategory::password}, records, std::nullopt);
    EXPECT_EQ(scrub.labelMap(), (IdentityScrub::LabelMap{{secret, "Member 1"}}));
    EXPECT_EQ(scrub.text("Sam set my password: Hunter2xy!"), "Sam set my password: [redacted]");
}

TEST(IdentityScrub, KnownNamesFollowTheirKeys)
{
    const std::vector<std::string> labels{"+14155550134", "+1 (415) 555-0134", "Sam"};
    const IdentityScrub scrub(phone, {}, labels);
    ASSERT_EQ(scrub.labelMap().size(), 2u);
    // Two keys that become one: their lists are joined, neither list is lost.
    const Transcript::KnownNames known{{"+14155550134", {"Dana Smith"}}, {"Sam", {"Sam Lee"}}};
    const auto scrubbed = scrub.knownNames(known);
    EXPECT_EQ(scrubbed, (Transcript::KnownNames{{"Member 1", {"Dana Smith"}}, {"Sam", {"Sam Lee"}}}));

    const IdentityScrub same(phone, {}, std::vector<std::string>{"+1 415", "+1 415"});
    EXPECT_EQ(same.labelMap().size(), 1u);
}

TEST(IdentityScrub, CanonicallyEqualLabelsAreOne)
{
    // "é" composed and decomposed, in a label that holds an e-mail address.
    const std::vector<std::string> labels{"ren\xC3\xA9@example.com", "rene\xCC\x81@example.com"};
    const IdentityScrub scrub(email, {}, labels);
    ASSERT_EQ(scrub.labelMap().size(), 1u);
    ASSERT_NE(scrub.replacement(labels[1]), nullptr);
    EXPECT_EQ(*scrub.replacement(labels[1]), "Member 1");
}

}  // namespace
}  // namespace ostrel
