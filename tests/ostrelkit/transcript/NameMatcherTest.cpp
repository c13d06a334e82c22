#include "ostrelkit/transcript/NameMatcher.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// The body with every substitution found applied, overlaps resolved as the splice does.
std::string replaced(const NameMatcher& matcher, const std::string& body)
{
    const U16String source = toUtf16(body);
    return toUtf8(BodySplice::apply(source, BodySplice::deduped(matcher.substitutions(source))));
}

}  // namespace

TEST(NameMatcher, CommonWordNamesMatchOnlyAsWritten)
{
    const NameMatcher matcher({{"Them", "P1"}}, {{"Them", {"Will Grace"}}});
    EXPECT_EQ(matcher.aliasByLowercased(), (std::map<std::string, std::string>{{"will grace", "P1"}}));
    EXPECT_EQ(matcher.aliasByExact(), (std::map<std::string, std::string>{{"Grace", "P1"}, {"Will", "P1"}}));

    const auto whole = matcher.substitutions(u"WILL GRACE said hi");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], (BodySplice::Substitution{{0, 10}, u"P1", false}));
    EXPECT_EQ(replaced(matcher, "Will said he will come"), "P1 said he will come");
    EXPECT_TRUE(matcher.substitutions(u"you will see grace").empty());
}

TEST(NameMatcher, WholeWordsInAnyCase)
{
    const NameMatcher matcher({{"Priya", "P2"}}, {});
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"priya's car", "P2's car"},
        {"PRIYA!", "P2!"},
        {"Priyanka", "Priyanka"},
        {"Priya2", "Priya2"},
        {"2Priya", "2Priya"},
        {"(Priya)", "(P2)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaced(matcher, c.body), c.expected) << c.body;
}

TEST(NameMatcher, AwkwardNamesAreMatchedLiterally)
{
    struct Case {
        std::string name;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"Jo.Ann", "hi Jo.Ann and JoxAnn", "hi P2 and JoxAnn"},         // "." is no wildcard
        {"Ana (Bea)", "Ana (Bea) here", "P2 here"},                       // groups are text
        {"A\\Ed", "saw A\\Ed today", "saw P2 today"},                     // contains "\E"
        {"Zo\\E|x", "Zo\\E|x and x", "P2 and x"},                         // "\E" then "|"
        {"[Kim]", "ask Kim now", "ask P2 now"},                           // the word without brackets
        {"Mia*+?", "Mia*+? Miaaa", "P2 Miaaa"},
        {"Dé$^{2}", "Dé$^{2} x", "P2 x"},
        {"\xF0\x90\x90\x80\xF0\x90\x90\x81", "hi \xF0\x90\x90\xA8\xF0\x90\x90\xA9!", "hi P2!"},  // Deseret, case-folded
    };
    for (const auto& c : cases) {
        const NameMatcher matcher({{c.name, "P2"}}, {});
        EXPECT_EQ(replaced(matcher, c.body), c.expected) << c.name;
    }
    EXPECT_EQ(NameMatcher::pattern({"a\\E"}, false), u"(?<![\\p{L}\\p{N}])(?:a\\x{5C}E)(?![\\p{L}\\p{N}])");
}

TEST(NameMatcher, LongestNameWinsAndSharedNamesBecomeName)
{
    // "Ann" and "Anna" share a prefix; "Lee" belongs to two people.
    const NameMatcher matcher({{"Ann Lee", "P2"}, {"Anna Lee", "P3"}}, {});
    EXPECT_EQ(matcher.aliasByLowercased().at("lee"), "[name]");
    EXPECT_EQ(replaced(matcher, "Anna Lee met Ann, then Anna and Lee"), "P3 met P2, then P3 and [name]");

    // Two matches at one start: the longer comes first.
    const NameMatcher common({{"Them", "P1"}}, {{"Them", {"Rose Marie"}}});
    const auto subs = common.substitutions(u"Rose Marie");
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].range, (IntRange{0, 10}));
    EXPECT_EQ(subs[1].range, (IntRange{0, 4}));
}

TEST(NameMatcher, UnusableNames)
{
    struct Case {
        std::string name;
        std::string body;
    };
    const Case cases[] = {
        {"J", "J said"},
        {"J.", "J. said"},
        {"  ", "a b"},
        {"Ann  Lee", "Ann Lee"},  // two spaces: the whole name cannot match one space
    };
    for (const auto& c : cases) {
        const NameMatcher matcher({{"Them", "P1"}}, {{"Them", {c.name}}});
        EXPECT_EQ(replaced(matcher, c.body), c.name == "Ann  Lee" ? "P1 P1" : c.body) << c.name;
    }
    // A one-letter word of a longer name is not matched on its own.
    const NameMatcher initial({{"Them", "P1"}}, {{"Them", {"J Smith"}}});
    EXPECT_EQ(replaced(initial, "J and Smith and J Smith"), "J and P1 and P1");
    // A trailing mark: the name as written and its word.
    const NameMatcher excited({{"Them", "P1"}}, {{"Them", {"Bo!"}}});
    EXPECT_EQ(excited.aliasByLowercased(), (std::map<std::string, std::string>{{"bo", "P1"}, {"bo!", "P1"}}));

    const NameMatcher none({}, {});
    EXPECT_TRUE(none.substitutions(u"anything").empty());
    const NameMatcher unusable({{"Me", "P1"}, {"Them", "P2"}}, {{"Them", {"X"}}});
    EXPECT_TRUE(unusable.aliasByLowercased().empty());
    EXPECT_TRUE(unusable.substitutions(u"Me and Them and X").empty());
}

TEST(NameMatcher, AliasableLabels)
{
    const std::pair<std::string, bool> cases[] = {
        {"Me", false}, {"Them", false}, {"Member 3", false}, {"Member -12", false}, {"Member +7", false},
        {"Member ", false}, {"Member", true}, {"Member 3a", true}, {"Member 99999999999999999999", true},
        {"+1 555 0100", false}, {"Ann", true}, {"\xE5\xBC\xA0\xE4\xBC\x9F", true},
    };
    for (const auto& [label, aliasable] : cases)
        EXPECT_EQ(NameMatcher::isAliasableName(label), aliasable) << label;
}
