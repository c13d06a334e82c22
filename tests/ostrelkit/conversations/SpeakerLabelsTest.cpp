// Group speaker labels and the display form of numbers.

#include "ostrelkit/conversations/Conversations.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

Participant member(int64_t handle, std::string identifier)
{
    return Participant::member({.handleID = handle, .identifier = std::move(identifier)});
}

std::vector<std::string> labelsOf(const std::vector<std::string>& fullNames)
{
    std::vector<Participant> roster;
    Conversations::Names names;
    for (size_t i = 0; i < fullNames.size(); ++i) {
        const std::string id = "id" + std::to_string(i);
        roster.push_back(member(static_cast<int64_t>(i) + 1, id));
        if (!fullNames[i].empty())
            names[id] = fullNames[i];
    }
    const auto labels = Conversations::groupSpeakerLabels(roster, names);
    std::vector<std::string> out;
    for (const Participant& p : roster)
        out.push_back(labels.at(p.handleID));
    return out;
}

}  // namespace

TEST(SpeakerLabels, ShortestLabelThatTellsMembersApart)
{
    const struct {
        std::vector<std::string> names, labels;
    } cases[] = {
        {{"Sam Brown", "Sam Clark", "Vic Hall"}, {"Sam B.", "Sam C.", "Vic"}},
        {{"Sam Brown", "Sam Black", "Sam Clark"}, {"Sam Brown", "Sam Black", "Sam C."}},
        {{"Sam", "Sam Brown"}, {"Sam", "Sam B."}},
        {{"sam brown", "sam clark"}, {"sam B.", "sam C."}},
        {{"Sam Brown", "Sam Brown"}, {"Sam Brown", "Sam Brown"}},
        {{"  Sam   Brown ", "Sam élan"}, {"Sam B.", "Sam \xC3\x89."}},
        {{"   ", "Ann"}, {"   ", "Ann"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelsOf(c.names), c.labels) << c.names[0];
}

TEST(SpeakerLabels, MembersWithoutNamesAndRepeatedHandles)
{
    std::vector<Participant> roster{member(1, "+14155550123"), member(2, "ann@example.com"), member(3, "+1x")};
    const Conversations::Names names{{"+1x", "Ann Lee"}};
    auto labels = Conversations::groupSpeakerLabels(roster, names);
    EXPECT_EQ(labels.at(1), "(415) 555-0123");
    EXPECT_EQ(labels.at(2), "ann@example.com");
    EXPECT_EQ(labels.at(3), "Ann");

    // A later participant with the same handle row id decides its name.
    roster.push_back(member(3, "+14155550999"));
    labels = Conversations::groupSpeakerLabels(roster, names);
    EXPECT_EQ(labels.at(3), "(415) 555-0999");
}

TEST(SpeakerLabels, Relabel)
{
    std::vector<Participant> roster{Participant::member({.handleID = 1, .identifier = "a", .label = "kept"}),
                                    member(2, "b")};
    Conversations::relabel(roster, {});
    EXPECT_EQ(roster[0].label, "kept");
    EXPECT_EQ(roster[1].label, std::nullopt);
    Conversations::relabel(roster, {{"b", "Bo Diddley"}});
    EXPECT_EQ(roster[0].label, "a");
    EXPECT_EQ(roster[1].label, "Bo");
}

TEST(SpeakerLabels, DisplayNumber)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"4155550123", "(415) 555-0123"},     {"+1 (415) 555-0123", "(415) 555-0123"},
        {"1.415.555.0123", "(415) 555-0123"}, {"+44 20 7946 0958", "+44 20 7946 0958"},
        {"24155550123", "24155550123"},       {"555-0123", "555-0123"},
        {"+1 415 555 0123 9", "+1 415 555 0123 9"}, {"a1@b.c", "a1@b.c"},
        {"\xD9\xA4\xD9\xA1\xD9\xA5\xD9\xA5\xD9\xA5\xD9\xA5\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3",
         "(\xD9\xA4\xD9\xA1\xD9\xA5) \xD9\xA5\xD9\xA5\xD9\xA5-\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conversations::displayNumber(c.in), c.out) << c.in;
}
