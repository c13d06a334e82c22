#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/DetectorInput.h"
#include "ostrelkit/detection/SecretDetector.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::message;

const SecretCategorySet passwordOnly{SecretCategory::password};

TEST(DetectorInput, RecordWithoutGuidHasNothing)
{
    const std::vector<MessageRecord> records{message(std::nullopt, "password: hunter2", 0, "Them", true),
                                             message(std::nullopt, "hunter22", 10)};
    const DetectorInput input(records, true);
    EXPECT_FALSE(input.bodies()[0]);
    EXPECT_FALSE(input.profiles()[0]);
    EXPECT_TRUE(input.single(0, 0, SecretCategorySet::all()).empty());
    EXPECT_TRUE(input.joined(0, 0, 2, SecretCategorySet::all()).hits.empty());
    EXPECT_FALSE(input.answer(0, SecretCategorySet::all()));
    EXPECT_TRUE(input.keyBlock(0, 2).hits.empty());
}

TEST(DetectorInputSingle, RangesAreInTheTextAsWritten)
{
    // Full-width letters and a zero-width space before the value: the finding covers the
    // value as it was typed (the dropped space joins the character before it).
    const std::string text = "\xEF\xBD\x90\xEF\xBD\x97: \xE2\x80\x8B\xEF\xBC\xA8unter22 ok";  // "ｐｗ: \u200BＨunter22 ok"
    const std::vector<MessageRecord> records{message("a", text)};
    const DetectorInput input(records, true);
    const auto found = input.single(0, 0, passwordOnly);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].guid, "a");
    EXPECT_EQ(found[0].range, (IntRange{5, 13}));
    EXPECT_EQ(test::slice(text, found[0].range), "\xEF\xBC\xA8unter22");
}

TEST(DetectorInputSingle, InvisibleInkCoversTheWholeText)
{
    const std::vector<MessageRecord> records{message("a", "see 😀", 0, "Them", true),
                                             message("b", "", 1, "Them", true),
                                             message("c", "plain", 2, "Them", false)};
    const DetectorInput input(records, true);
    const SecretCategorySet ink{SecretCategory::invisibleInk};
    EXPECT_EQ(input.single(0, 0, ink), (std::vector<DetectedSecret>{{"a", {0, 6}, SecretCategory::invisibleInk}}));
    EXPECT_TRUE(input.single(1, 0, ink).empty());
    EXPECT_TRUE(input.single(2, 0, ink).empty());
    EXPECT_TRUE(input.single(0, 0, passwordOnly).empty());
}

TEST(DetectorInputJoined, WindowGrowth)
{
    const std::string longText(201, 'x');
    struct Case {
        const char* name;
        std::vector<MessageRecord> records;
        size_t start;
        size_t end;
    };
    const std::vector<Case> cases{
        {"fourAtMost",
         {message("a", "1"), message("b", "2", 10), message("c", "3", 20), message("d", "4", 30),
          message("e", "5", 40)},
         0, 4},
        {"otherSpeakerStops", {message("a", "1"), message("b", "2", 10, "Me"), message("c", "3", 20)}, 0, 1},
        {"pauseOf301Stops", {message("a", "1"), message("b", "2", 301)}, 0, 1},
        {"pauseOf300Joins", {message("a", "1"), message("b", "2", 300)}, 0, 2},
        {"earlierDateJoins", {message("a", "1", 100), message("b", "2", 0)}, 0, 2},
        {"longMessageDoesNotJoin", {message("a", "1"), message("b", longText, 10)}, 0, 1},
        {"longMessageDoesNotStart", {message("a", longText), message("b", "2", 10)}, 0, 1},
        {"noGuidDoesNotJoin", {message("a", "1"), message(std::nullopt, "2", 10)}, 0, 1},
        {"windowBoundStops", {message("a", "1"), message("b", "2", 10), message("c", "3", 20)}, 1, 3},
    };
    for (const Case& c : cases) {
        const DetectorInput input(c.records, true);
        const size_t upper = std::string(c.name) == "windowBoundStops" ? 3 : c.records.size();
        EXPECT_EQ(input.joined(c.start, 0, upper, SecretCategorySet::all()).end, c.end) << c.name;
    }
    const std::vector<MessageRecord> three{message("a", "1"), message("b", "2", 10), message("c", "3", 20)};
    EXPECT_EQ(DetectorInput(three, true).joined(0, 0, 2, SecretCategorySet::all()).end, 2u);
}

struct AnswerCase {
    const char* name;
    std::string question;
    std::string reply;
    double pause;
    SecretCategorySet enabled;
    std::optional<DetectedSecret> found;
};

TEST(DetectorInputAnswer, QuestionThenReply)
{
    const SecretCategorySet both{SecretCategory::password, SecretCategory::standingCode};
    const std::vector<AnswerCase> cases{
        {"wifiPassword", "what's the wifi password?", "Blue42sky", 60, both,
         DetectedSecret{"r", {0, 9}, SecretCategory::password}},
        {"itIsPrefix", "what's the wifi password?", "it's Blue42sky", 60, both,
         DetectedSecret{"r", {5, 14}, SecretCategory::password}},
        {"tooLate", "what's the wifi password?", "Blue42sky", 1801, both, std::nullopt},
        {"lastMinute", "what's the wifi password?", "Blue42sky", 1800, both,
         DetectedSecret{"r", {0, 9}, SecretCategory::password}},
        {"notPlausible", "what's the wifi password?", "sunshine", 60, both, std::nullopt},
        {"notAQuestion", "the wifi password changed", "Blue42sky", 60, both, std::nullopt},
        {"doorCode", "whats the door code", "4821", 60, both,
         DetectedSecret{"r", {0, 4}, SecretCategory::standingCode}},
        {"doorCodeWithHash", "code for the gate?", "its *4821#", 60, both,
         DetectedSecret{"r", {4, 10}, SecretCategory::standingCode}},
        // No fall-back from a disabled code to a password.
        {"codeDisabled", "whats the door code", "4821", 60, passwordOnly, std::nullopt},
        {"passwordDisabled", "what's the wifi password?", "Blue42sky", 60,
         SecretCategorySet{SecretCategory::standingCode}, std::nullopt},
    };
    for (const AnswerCase& c : cases) {
        const std::vector<MessageRecord> records{message("q", c.question, 0, "Me"), message("r", c.reply, c.pause)};
        const DetectorInput input(records, true);
        EXPECT_EQ(input.answer(0, c.enabled), c.found) << c.name;
        EXPECT_FALSE(input.answer(1, c.enabled)) << c.name;  // the last message has no reply
    }
}

TEST(DetectorInputKeyBlock, KeyPastedOverThreeMessages)
{
    const std::string end = "tail==\n-----END PRIVATE KEY-----\nthanks";
    const std::vector<MessageRecord> records{
        message("a", "here\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg"),
        message("b", "kqhkiG9w0BAQEFAASC", 30),
        message("c", end, 60),
        message("d", "more", 90),
    };
    const DetectorInput input(records, true);
    const auto block = input.keyBlock(0, records.size());
    EXPECT_EQ(block.last, 2u);
    EXPECT_EQ(block.hits, (std::vector<DetectedSecret>{{"b", {0, 18}, SecretCategory::apiKey},
                                                       {"c", {0, 32}, SecretCategory::apiKey}}));
    EXPECT_TRUE(input.keyBlock(1, records.size()).hits.empty());

    // Another sender, or a pause of more than ten minutes, ends the chain.
    const std::vector<MessageRecord> broken{message("a", "-----BEGIN PRIVATE KEY-----\nMIIE"),
                                            message("b", "kqhkiG9w", 30, "Me"), message("c", end, 60)};
    EXPECT_EQ(DetectorInput(broken, true).keyBlock(0, 3).last, 1u);
    EXPECT_TRUE(DetectorInput(broken, true).keyBlock(0, 3).hits.empty());
    const std::vector<MessageRecord> late{message("a", "-----BEGIN PRIVATE KEY-----\nMIIE"), message("b", end, 601)};
    EXPECT_TRUE(DetectorInput(late, true).keyBlock(0, 2).hits.empty());
    // A block closed in its own message has no continuation.
    const std::vector<MessageRecord> closed{message("a", "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----"),
                                            message("b", "abc", 10)};
    EXPECT_TRUE(DetectorInput(closed, true).keyBlock(0, 2).hits.empty());
}

TEST(DetectorInputKeyBlock, AtMostTwentyFollowingMessages)
{
    std::vector<MessageRecord> records{message("k0", "-----BEGIN RSA PRIVATE KEY-----")};
    for (int i = 1; i <= 25; ++i)
        records.push_back(message("k" + std::to_string(i), "QUJDRA==", i * 10.0));
    const auto block = DetectorInput(records, true).keyBlock(0, records.size());
    EXPECT_EQ(block.hits.size(), 20u);
    EXPECT_EQ(block.last, 20u);
}

TEST(PrivateKeyBlocks, OpenClosedAndSeveral)
{
    const std::u16string key = u"-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----";
    const auto length = static_cast<int64_t>(key.size());
    EXPECT_TRUE(SecretDetector::privateKeyBlocks(u"").empty());
    EXPECT_EQ(SecretDetector::privateKeyBlocks(u"x -----BEGIN EC PRIVATE KEY-----\nAAAA"),
              (std::vector<PrivateKeyBlock>{{{2, 37}, false}}));
    EXPECT_EQ(SecretDetector::privateKeyBlocks(key + u" and " + key),
              (std::vector<PrivateKeyBlock>{{{0, length}, true}, {{length + 5, 2 * length + 5}, true}}));
    // An end marker written in lower case still ends the block; without closing hyphens
    // the block runs to the end of the text.
    EXPECT_EQ(SecretDetector::privateKeyBlocks(u"-----BEGIN PRIVATE KEY-----\n-----end private key---"),
              (std::vector<PrivateKeyBlock>{{{0, 51}, false}}));
}

}  // namespace
}  // namespace ostrel
