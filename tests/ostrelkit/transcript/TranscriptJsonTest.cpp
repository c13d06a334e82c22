#include "ostrelkit/transcript/Transcript.h"

#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::Transcript;
using ostrel::test::record;

TEST(JsonString, Escapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"a\tb\nc\"d\\e", "\"a\\tb\\nc\\\"d\\\\e\""},
        {"\x01\x0b\x1f\b\f\r", "\"\\u0001\\u000b\\u001f\\b\\f\\r\""},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 / \x7F \xE2\x80\xA8", "\"caf\xC3\xA9 \xF0\x9F\x98\x80 / \x7F \xE2\x80\xA8\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(jsonString(text), json);
        EXPECT_EQ(jsonString(U16View(toUtf16(text))), json);
    }
    // A lone surrogate is written as U+FFFD.
    EXPECT_EQ(jsonString(U16View(u"a\xD800z")), "\"a\xEF\xBF\xBDz\"");
}

TEST(JsonLines, LinesByteForByte)
{
    std::vector<MessageRecord> records{
        record("a", 1'709'985'900, "Them", "Hi \"you\"\nthere"),
        record("b", 1'709'985'960, "Me", "code 4512"),
        record("c", 1'709'986'000, "Me", "hidden"),
        record(std::nullopt, 1'709'986'060, "Them", "no guid"),
        record("e", 1'709'986'120, "Them", "[photo]"),
    };
    records[0].reactions = {{"Me", "👍"}, {"Them", "❤️"}};
    records[1].service = "SMS";
    records[3].service = "iMessageLite";
    records[4].service = "";
    RedactionSet redactions;
    redactions.add({"b", IntRange{5, 9}});
    redactions.add({"c", std::nullopt});
    const auto newYork = test::zone("America/New_York");
    EXPECT_EQ(jsonLines(records, redactions, false, {}, *newYork),
              "{\"d\": \"2024-03-09T07:05:00-05:00\", \"s\": \"Them\", \"m\": \"Hi \\\"you\\\"\\nthere\", "
              "\"reacts\": [{\"by\": \"Me\", \"r\": \"👍\"}, {\"by\": \"Them\", \"r\": \"❤️\"}]}\n"
              "{\"d\": \"2024-03-09T07:06:00-05:00\", \"s\": \"Me\", \"m\": \"code [redacted]\", \"svc\": \"SMS\"}\n"
              "{\"d\": \"2024-03-09T07:07:40-05:00\", \"s\": \"Them\", \"m\": \"no guid\", "
              "\"svc\": \"iMessage via satellite\"}\n"
              "{\"d\": \"2024-03-09T07:08:40-05:00\", \"s\": \"Them\", \"m\": \"[photo]\"}\n");

    // Anonymized: speakers, reaction authors and names in bodies.
    const KnownNames known{{"Them", {"Dana Smith"}}};
    const std::vector<MessageRecord> named{record("x", 0, "Them", "I'm Dana"), record("y", 1, "Me", "hi Dana")};
    EXPECT_EQ(jsonLines(named, {}, true, known, *test::zone("UTC")),
              "{\"d\": \"1970-01-01T00:00:00+00:00\", \"s\": \"P2\", \"m\": \"I'm P2\"}\n"
              "{\"d\": \"1970-01-01T00:00:01+00:00\", \"s\": \"P1\", \"m\": \"hi P2\"}\n");
    EXPECT_EQ(jsonLines({}, {}, false, {}, *newYork), "");
}

TEST(TranscriptBody, RedactedAndRenderedBodies)
{
    const MessageRecord plain = record("a", 0, "Them", "call Dana at 5");
    RedactionSet redactions;
    EXPECT_EQ(redactedText(plain, redactions), "call Dana at 5");
    EXPECT_EQ(renderedBody(plain, redactions, {}), "call Dana at 5");
    EXPECT_EQ(renderedBody(plain, redactions, {{"Dana", "P2"}}), "call P2 at 5");
    redactions.add({"a", IntRange{13, 14}});
    EXPECT_EQ(redactedText(plain, redactions), "call Dana at [redacted]");
    redactions.add({"a", std::nullopt});
    EXPECT_EQ(redactedText(plain, redactions), std::nullopt);
    EXPECT_EQ(renderedBody(plain, redactions, {{"Dana", "P2"}}), std::nullopt);
}
