// The loader's display functions: phone numbers, group titles, photos and group faces.

#include "ostrelkit/conversations/ConversationLoader.h"

#include <gtest/gtest.h>

using namespace ostrel;
namespace Loader = ostrel::ConversationLoader;

namespace {

// The label is optional because the title and cluster tests need a member without one, whose
// identifier must then be shown instead. The handle doubles as the only entry of handleIDs.
Participant member(int64_t handle, std::string identifier, std::optional<std::string> label, bool isFormer = false)
{
    return Participant::member({.handleID = handle,
                                .identifier = std::move(identifier),
                                .label = std::move(label),
                                .handleIDs = {handle},
                                .isFormer = isFormer});
}

// The identifiers are fixed and do not follow the participants passed in, which lets the avatar
// test look up a photo in a conversation with no participants. The display name differs from every
// label, so a title that falls back to it is recognisable.
Conversation group(std::vector<Participant> participants, std::optional<std::string> name = std::nullopt,
                   bool isGroup = true)
{
    return {.id = "chat:g",
            .displayName = "Group display",
            .chatIDs = {1},
            .identifiers = {"+14155550101", "+14155550102"},
            .lastMessageDate = Date{0},
            .isGroup = isGroup,
            .participants = std::move(participants),
            .groupName = std::move(name)};
}

ContactPhoto photo(uint8_t byte)
{
    return ContactPhoto({byte});
}

}  // namespace

TEST(ConversationLoaderDisplay, PrettyNumber)
{
    // Only input with exactly eleven digits, the first a 1, is expected to change:
    // "1.415.555.0123" loses its 1 and its dots. Ten digits, twelve digits or a leading 2 come
    // back exactly as given, punctuation included.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"+1 (415) 555-0123", "(415) 555-0123"},
        {"14155550123", "(415) 555-0123"},
        {"1.415.555.0123", "(415) 555-0123"},
        {"+1 415 555 01234", "+1 415 555 01234"},  // twelve digits
        {"call 1 415 555 0123 now", "(415) 555-0123"},  // letters hide eleven digits beginning with 1
        {"4155550123", "4155550123"},
        {"+44 20 7946 0958", "+44 20 7946 0958"},
        {"24155550123", "24155550123"},
        {"141555501234", "141555501234"},
        {"ann@example.com", "ann@example.com"},
        {"", ""},
        // Digits of another script count as numbers; the leading "1" must be the digit one.
        {"1\u0664\u0661\u0665\u0665\u0665\u0660\u0661\u0662\u0663\u0664",
         "(\u0664\u0661\u0665) \u0665\u0665\u0660-\u0661\u0662\u0663\u0664"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Loader::prettyNumber(input), expected) << input;
}

TEST(ConversationLoaderDisplay, ComposedGroupNameFromNameAndLabels)
{
    // A name of two spaces still counts as a name and is returned untrimmed; only an empty or
    // absent name gives way to the labels.
    EXPECT_EQ(Loader::composedGroupName(std::string("  "), {"Ann", "Bob"}), "  ");
    EXPECT_EQ(Loader::composedGroupName(std::string(), {"Ann", "Bob"}), "Ann, Bob");
    EXPECT_EQ(Loader::composedGroupName(std::nullopt, {"Ann", "Bob", "Cy"}), "Ann, Bob, Cy");
    // At most three labels are spelled out and the rest are counted: five labels leave 5 - 3 = 2,
    // hence "+2".
    EXPECT_EQ(Loader::composedGroupName(std::nullopt, {"Ann", "Bob", "Cy", "Di", "Ed"}), "Ann, Bob, Cy +2");
    EXPECT_EQ(Loader::composedGroupName(std::nullopt, {}), "");
}

TEST(ConversationLoaderDisplay, ComposedGroupNameOfAConversation)
{
    const Conversation members = group({member(1, "+14155550101", "Ann"), member(2, "+14155550102", std::nullopt),
                                        member(3, "+14155550103", "Old", true)});
    // The former member is left out, and the member without a label appears as its formatted
    // number.
    EXPECT_EQ(Loader::composedGroupName(members), "Ann, (415) 555-0102");
    EXPECT_EQ(Loader::composedGroupName(group({member(1, "+14155550101", "Ann")}, "Trip")), "Trip");
    // With its only member gone there are no labels to join, so the conversation's display name is
    // used rather than an empty title.
    EXPECT_EQ(Loader::composedGroupName(group({member(3, "+14155550103", "Old", true)})), "Group display");
}

TEST(ConversationLoaderDisplay, AvatarOfAConversation)
{
    const Conversation one = group({}, std::nullopt, false);
    // The photo belongs to the second identifier, so a lookup that gave up after the first would
    // miss it.
    EXPECT_EQ(Loader::avatar(one, {{"+14155550102", photo(2)}}), photo(2));
    EXPECT_EQ(Loader::avatar(one, {{"+14155550199", photo(9)}}), std::nullopt);
    EXPECT_EQ(Loader::avatar(one, {}), std::nullopt);
}

TEST(ConversationLoaderDisplay, ClusterMembers)
{
    const std::map<std::string, ContactPhoto> avatars = {{"+14155550101", photo(1)}, {"+14155550104", photo(4)}};
    // A one-to-one conversation has no cluster, even though its participant has a photo.
    EXPECT_TRUE(Loader::clusterMembers(group({member(1, "+14155550101", "Ann")}, std::nullopt, false), avatars)
                    .empty());
    EXPECT_TRUE(Loader::clusterMembers(group({member(1, "+14155550101", "Ann", true)}), avatars).empty());

    // The former member comes first so that leaving it out must happen before the limit of three:
    // handles 5, 1, 2, 4, 6 become 1, 2, 4, 6, and the last is cut. Limiting first would lose
    // handle 4.
    const Conversation five = group({member(5, "+14155550105", "Old", true), member(1, "+14155550101", "Ann"),
                                     member(2, "+14155550102", std::nullopt), member(4, "+14155550104", "Di"),
                                     member(6, "+14155550106", "Ed")});
    const std::vector<Loader::ClusterMember> expected = {
        {1, photo(1), "Ann"}, {2, std::nullopt, "(415) 555-0102"}, {4, photo(4), "Di"}};
    EXPECT_EQ(Loader::clusterMembers(five, avatars), expected);
}

TEST(ConversationLoaderDisplay, OwnerNames)
{
    Loader::People people;
    EXPECT_TRUE(people.ownerNames().empty());
    people.ownerName = "Robin Sample";
    // The owner's name is filed under "Me"; until it is set there is no entry at all.
    const Transcript::KnownNames expected = {{"Me", {"Robin Sample"}}};
    EXPECT_EQ(people.ownerNames(), expected);
}
