#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::message;

TEST(SecretDetectorDetect, NothingToLookFor)
{
    const std::vector<MessageRecord> records{message("a", "password: hunter22")};
    EXPECT_TRUE(SecretDetector::detect(records, {}).empty());
    EXPECT_TRUE(SecretDetector::detect({}, SecretCategorySet::all()).empty());
}

TEST(SecretDetectorDetect, PassesAreConsolidated)
{
    const std::vector<MessageRecord> records{
        message("q", "what's the wifi password?", 0, "Me"),
        message("r", "password: Blue42sky", 30),  // found alone and as the answer: once
        message("k", "-----BEGIN PRIVATE KEY-----\nMIIE", 60),
        message("l", "QUJDRA==\n-----END PRIVATE KEY-----", 70),
        message("i", "secret", 80, "Them", true),
    };
    const auto found = SecretDetector::detect(records, SecretCategorySet::all());
    EXPECT_EQ(found, (std::vector<DetectedSecret>{
                         {"r", {10, 19}, SecretCategory::password},
                         {"k", {0, 32}, SecretCategory::apiKey},  // the open block within its message
                         {"i", {0, 6}, SecretCategory::invisibleInk},
                         {"l", {0, 34}, SecretCategory::apiKey},
                     }));
}

TEST(SecretDetectorConsolidated, MergesAndDropsContained)
{
    struct Case {
        const char* name;
        std::vector<DetectedSecret> input;
        std::vector<DetectedSecret> output;
    };
    using C = SecretCategory;
    const std::vector<Case> cases{
        {"sameCategoryOverlapMerges",
         {{"m", {0, 16}, C::creditCard}, {"m", {10, 20}, C::creditCard}, {"m", {5, 8}, C::password}},
         {{"m", {0, 20}, C::creditCard}}},
        {"identicalRangesKeepPriority",
         {{"m", {3, 9}, C::password}, {"m", {3, 9}, C::idNumber}},
         {{"m", {3, 9}, C::idNumber}}},
        {"partialOverlapAcrossCategoriesKeepsBoth",
         {{"m", {0, 10}, C::password}, {"m", {5, 15}, C::apiKey}},
         {{"m", {0, 10}, C::password}, {"m", {5, 15}, C::apiKey}}},
        {"touchingSameCategoryStaysApart",
         {{"m", {0, 5}, C::password}, {"m", {5, 9}, C::password}},
         {{"m", {0, 5}, C::password}, {"m", {5, 9}, C::password}}},
        {"duplicatesCollapse",
         {{"m", {4, 8}, C::ssn}, {"m", {4, 8}, C::ssn}},
         {{"m", {4, 8}, C::ssn}}},
        {"longerLaterContainsShorter",
         {{"m", {2, 6}, C::password}, {"m", {2, 10}, C::apiKey}},
         {{"m", {2, 10}, C::apiKey}}},
        {"messagesInFirstOccurrenceOrder",
         {{"b", {0, 1}, C::ssn}, {"a", {0, 1}, C::ssn}, {"b", {5, 6}, C::ssn}},
         {{"b", {0, 1}, C::ssn}, {"b", {5, 6}, C::ssn}, {"a", {0, 1}, C::ssn}}},
        {"mergeIntoEarlierKeptFinding",
         {{"m", {0, 100}, C::apiKey}, {"m", {10, 20}, C::password}, {"m", {50, 60}, C::apiKey}},
         {{"m", {0, 100}, C::apiKey}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretDetector::consolidated(c.input), c.output) << c.name;
}

TEST(SecretDetectorRanges, MapsBackThroughFolds)
{
    // Full-width "ｐｗ：Ｈｕｎｔｅｒ２" with an emoji before it.
    const std::u16string text = u"\U0001F600 \uFF50\uFF57\uFF1A \uFF28\uFF55\uFF4E\uFF54\uFF45\uFF52\uFF12";
    EXPECT_EQ(SecretDetector::ranges(text, {SecretCategory::password}), (std::vector<IntRange>{{7, 14}}));
    EXPECT_TRUE(SecretDetector::ranges(text, {}).empty());
    EXPECT_TRUE(SecretDetector::ranges(u"", SecretCategorySet::all()).empty());
    EXPECT_EQ(SecretDetector::ranges(std::string_view("pw: hunter22"), SecretCategorySet::all()),
              (std::vector<IntRange>{{4, 12}}));
}

TEST(Base58Check, PublishedAddressesAndFaults)
{
    EXPECT_TRUE(SecretDetector::base58Check("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"));
    EXPECT_TRUE(SecretDetector::base58Check("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2"));
    EXPECT_TRUE(SecretDetector::base58Check("3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy"));
    EXPECT_FALSE(SecretDetector::base58Check("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3"));  // one character changed
    EXPECT_FALSE(SecretDetector::base58Check("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN0"));  // outside the alphabet
    EXPECT_FALSE(SecretDetector::base58Check("1111"));                                 // four bytes
    EXPECT_FALSE(SecretDetector::base58Check(""));
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> all;
    for (size_t start = 0; start < text.size();) {
        const size_t space = std::min(text.find(' ', start), text.size());
        all.emplace_back(text.substr(start, space - start));
        start = space + 1;
    }
    return all;
}

const std::string valid12 = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
const std::string invalid12 = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon";

TEST(SeedChecksum, PublishedVectors)
{
    EXPECT_TRUE(SecretDetector::seedChecksumValid(words(valid12)));
    EXPECT_TRUE(SecretDetector::seedChecksumValid(words("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong")));
    EXPECT_TRUE(SecretDetector::seedChecksumValid(
        words("legal winner thank year wave sausage worth useful legal winner thank yellow")));
    EXPECT_TRUE(SecretDetector::seedChecksumValid(
        words("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
              "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art")));
    EXPECT_FALSE(SecretDetector::seedChecksumValid(words(invalid12)));
    EXPECT_FALSE(SecretDetector::seedChecksumValid(words("abandon abandon about")));  // not an allowed length
    EXPECT_FALSE(SecretDetector::seedChecksumValid(words(valid12.substr(0, valid12.size() - 5) + "abouts")));
}

TEST(SeedRuns, FindsPhrasesAndKeywordRuns)
{
    const std::u16string valid = toUtf16(valid12);
    const std::u16string invalid = toUtf16(invalid12);
    const std::u16string prefix = u"my words: ";
    struct Case {
        const char* name;
        std::u16string text;
        bool keyword;
        std::vector<IntRange> found;
    };
    const auto n = static_cast<int64_t>(valid.size());
    const std::vector<Case> cases{
        {"validPhraseInText", prefix + valid + u". ok", false, {{10, 10 + n}}},
        {"tenWordsAreTooFew", u"abandon abandon abandon abandon abandon abandon abandon abandon abandon about", true, {}},
        {"wrongChecksumNoKeyword", invalid, false, {}},
        {"wrongChecksumWithKeyword", invalid, true, {{0, static_cast<int64_t>(invalid.size())}}},
        // With a keyword one stray word of three or more letters is bridged.
        {"bridgedWord", u"abandon abandon abandon abandon abandon qqq abandon abandon abandon abandon abandon", true,
         {{0, 83}}},
        {"bridgedNeedsKeyword", u"abandon abandon abandon abandon abandon qqq abandon abandon abandon abandon abandon",
         false, {}},
        {"shortWordEndsRun", u"abandon abandon abandon abandon abandon qq abandon abandon abandon abandon abandon", true,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretDetector::seedRuns(c.text, c.keyword), c.found) << c.name;
}

}  // namespace
}  // namespace ostrel
