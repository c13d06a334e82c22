#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

std::vector<DetectorHit> scanOf(std::u16string_view text, SecretCategorySet enabled, bool gated = true,
                                std::optional<std::u16string_view> context = std::nullopt)
{
    const TextProfile profile(text, gated);
    std::optional<TextProfile> contextProfile;
    if (context)
        contextProfile.emplace(*context, gated);
    DetectorScan scan(text, context, enabled, profile, contextProfile ? &*contextProfile : nullptr);
    scan.run();
    return scan.hits;
}

TEST(DetectorRegex, EveryPatternCompiles)
{
    // Constructing the detectors' constants registers them (detect pulls in every one of
    // them); compiling one that is wrong stops the program, so reaching the end is the test.
    EXPECT_TRUE(SecretDetector::detect({}, SecretCategorySet::all()).empty());
    const auto all = DetectorRegex::registered();
    EXPECT_GE(all.size(), 88u);
    for (const DetectorRegex* regex : all)
        regex->compile();
    // A piece of one expression of every rule group, so a group left out of the link shows.
    for (const std::u16string_view piece : {u"(?:[ \\t.\\-\\n]?[0-9]){11,40}", u"[A-Z]{2}[0-9]{2}(?:[ ]?[A-Z0-9]{4})",
                                            u"([0-9]{3})[ ]?([\\-.])", u"[A-Z]{5}[0-9]{6}[A-Z0-9]{5}",
                                            u"(?:[0-9]{2}|2A|2B)", u"keycode", u"[0-9]{6}(?:-[0-9]{6}){7}",
                                            u"T3BlbkFJ", u"(?:\\s*,\\s*[0-9]{1,3}){31,63}"}) {
        const bool found = std::any_of(all.begin(), all.end(), [&](const DetectorRegex* regex) {
            return regex->source().find(piece) != std::u16string_view::npos;
        });
        EXPECT_TRUE(found) << toUtf8(piece);
    }
}

TEST(DetectorRegex, PrivateKeyBeginMarker)
{
    struct Case {
        std::u16string_view text;
        bool matches;
    };
    const Case cases[] = {
        {u"-----BEGIN PRIVATE KEY-----", true},
        {u"-----BEGIN RSA PRIVATE KEY-----", true},
        {u"-----BEGIN OPENSSH PRIVATE KEY-----", true},
        {u"-----BEGIN PGP PRIVATE KEY BLOCK-----", true},
        {u"-----BEGIN EC2 PRIVATE KEY-----", true},
        {u"-----begin private key-----", false},  // case counts
        {u"-----BEGIN PUBLIC KEY-----", false},
        {u"----BEGIN PRIVATE KEY-----", false},
        {u"x------BEGIN PRIVATE KEY-----", true},
        {u"-----BEGIN Rsa PRIVATE KEY-----", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretDetector::privateKeyBegin.matchesAnywhere(c.text), c.matches) << toUtf8(c.text);
}

TEST(DetectorRegex, RegionBoundsAreOpaqueAndAnchoring)
{
    static const DetectorRegex anchored(u"^ab$");
    static const DetectorRegex lookAhead(u"ab(?=!)");
    const std::u16string_view text = u"xab!";
    EXPECT_EQ(anchored.matches(text, 1, 3).size(), 1u);  // ^ and $ at the region's ends
    EXPECT_TRUE(anchored.matches(text).empty());
    EXPECT_TRUE(lookAhead.matches(text, 1, 3).empty());  // the ! after the region is not seen
    EXPECT_EQ(lookAhead.matches(text).size(), 1u);
}

TEST(DetectorRegex, MatchersAreSafeOnManyThreads)
{
    static const DetectorRegex digits(u"[0-9]+");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::u16string text = u"a" + std::u16string(static_cast<size_t>(t + 1), u'7') + u"b 12";
            for (int i = 0; i < 200; ++i) {
                const auto found = digits.matches(text);
                if (found.size() != 2 || found[0].range().length() != t + 1)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DetectorScan, EmptyEnabledRunsNothing)
{
    EXPECT_TRUE(scanOf(u"password: hunter22", {}).empty());
    EXPECT_TRUE(scanOf(u"password: hunter22", {}, false).empty());
}

TEST(DetectorScan, PasswordRowAlwaysRuns)
{
    // No digits, no long token: every other row's gate fails, the password row still runs.
    const auto hits = scanOf(u"pw: Tr0ub4dor&3", SecretCategorySet::all());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (DetectorHit{{4, 15}, SecretCategory::password}));
    EXPECT_TRUE(scanOf(u"pw: Tr0ub4dor&3", {SecretCategory::creditCard}).empty());
}

TEST(IsNear, DistancesAndTouching)
{
    const std::vector<IntRange> keyword{{10, 15}};
    struct Case {
        IntRange range;
        int64_t within;
        bool near;
    };
    const Case cases[] = {
        {{12, 20}, 0, true},   // overlapping
        {{15, 20}, 0, true},   // touching after
        {{5, 10}, 0, true},    // touching before
        {{16, 20}, 0, false},  // a gap of one unit
        {{16, 20}, 1, true},
        {{0, 4}, 6, true},     // gap of 6 before
        {{0, 4}, 5, false},
        {{75, 80}, 60, true},  // gap of 60 after
        {{76, 80}, 60, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNear(c.range, keyword, c.within), c.near) << c.range.lower << ".." << c.range.upper;
    EXPECT_FALSE(isNear({0, 1}, {}, 100));
}

TEST(DetectorScan, KeywordNearLooksInTheContextAtAnyDistance)
{
    static const DetectorRegex keyword(u"(?i)\\brecovery\\b");
    const std::u16string text = u"ABCD-1234 " + std::u16string(200, u'x') + u" recovery";
    const TextProfile profile(text, true);
    DetectorScan alone(text, std::nullopt, {}, profile, nullptr);
    EXPECT_FALSE(alone.keywordNear({0, 9}, keyword, 60));
    EXPECT_TRUE(alone.keywordNear({200, 205}, keyword, 60));

    const std::u16string_view context = u"here is my Recovery key";
    const TextProfile contextProfile(context, true);
    DetectorScan withContext(u"ABCD-1234", context, {}, profile, &contextProfile);
    EXPECT_TRUE(withContext.keywordNear({0, 9}, keyword, 0));
}

// The standing-code loop over rules made for the test: four expressions whose pre-check
// words are absent unless the case says so.
const DetectorRegex codeNoun(u"(?i)\\bcode\\s+([0-9a-z]+)");
const DetectorRegex optionalGroup(u"(?i)gate(?:\\s+([0-9]+))?");
const DetectorRegex accented(u"(?i)c[oó]digo\\s+([0-9]+)");
const DetectorRegex casual(u"(?i)door's\\s+([0-9]+)");
const DetectorRegex reject(u"(?i)^[0-9]{1,2}(?:am|pm|st|nd|rd|th|h|min|k)$");

std::vector<DetectorHit> codeLoop(std::u16string_view text)
{
    static const std::vector<const DetectorRegex*> rules{&codeNoun, &optionalGroup, &accented, &casual};
    static const std::vector<std::vector<std::string_view>> words{{"code"}, {"gate"}, {"codigo"}, {"zzz"}};
    const TextProfile profile(text, true);
    DetectorScan scan(text, std::nullopt, {SecretCategory::standingCode}, profile, nullptr);
    scan.codeRuleLoop(rules, words, &reject);
    return scan.hits;
}

TEST(DetectorScan, CodeRuleLoop)
{
    EXPECT_EQ(codeLoop(u"code 4821"), (std::vector<DetectorHit>{{{5, 9}, SecretCategory::standingCode}}));
    EXPECT_TRUE(codeLoop(u"code 5pm").empty());   // rejected value
    EXPECT_TRUE(codeLoop(u"gate").empty());       // group 1 absent
    EXPECT_EQ(codeLoop(u"gate 777").size(), 1u);
    // Positions 2 and 3 also run on a text with a non-ASCII character without their words.
    EXPECT_EQ(codeLoop(u"el código 1234"), (std::vector<DetectorHit>{{{10, 14}, SecretCategory::standingCode}}));
    EXPECT_EQ(codeLoop(u"ü door's 9876"), (std::vector<DetectorHit>{{{9, 13}, SecretCategory::standingCode}}));
    EXPECT_TRUE(codeLoop(u"door's 9876").empty());
}

}  // namespace
}  // namespace ostrel
