// ostrel-kit typedstream, body and payload on blobs written by the project's writers.

#include "support/TestSupport.h"
#include "tools/sampledb/KeyedArchiveWriter.h"
#include "tools/sampledb/TypedStreamWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ostrel::test::runKit;
using ostrel::test::TempDir;
using ostrel::sample::KeyedArchiveWriter;
using ostrel::sample::TypedStreamWriter;

TEST(ArchiveKit, TypedstreamListsValuesOrExitsWithTheDecoderError)
{
    TempDir dir;
    ostrel::test::writeFile(dir / "body", TypedStreamWriter::plainBody("Hi \U0001F600"));
    const auto run = runKit({"typedstream", (dir / "body").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The text is 7 bytes in UTF-8 but 5 units in UTF-16: three for "Hi " and two for the emoji.
    // The 5u in the data line matches the UTF-16 count, so a length taken from the bytes would
    // fail here.
    EXPECT_EQ(run.out,
              "object NSMutableString(1) [\"Hi \U0001F600\"]\n"
              "data [1, 5u]\n"
              "object NSDictionary(0) [1]\n"
              "object NSString(1) [\"__kIMMessagePartAttributeName\"]\n"
              "object NSNumber(0) [0]\n");

    // The second byte announces a string of 11 bytes. Read from offset 2 it would end at 13, the
    // hex d of the expected message, while the file holds only 4 bytes.
    ostrel::test::writeFile(dir / "bad", std::string("\x04\x0bst", 4));
    const auto bad = runKit({"typedstream", (dir / "bad").string()});
    EXPECT_EQ(bad.exitCode, 4);
    EXPECT_EQ(bad.err, "Index d is outside of range 4!\n");
    // A half-finished listing on standard output would fail the test; a decoding error leaves it
    // empty.
    EXPECT_EQ(bad.out, "");
}

TEST(ArchiveKit, BodyShowsTextAndRunsOrTheSalvage)
{
    TempDir dir;
    ostrel::test::writeFile(dir / "body", TypedStreamWriter::partsBody({{"See ", "", ""}, {"", "G1", ""}}));
    const auto run = runKit({"body", (dir / "body").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["text"], "See \uFFFC");
    // The range is a start and an end, not a start and a length: "See " takes units 0 to 4, and
    // the single placeholder U+FFFC of the attachment takes 4 to 5.
    EXPECT_EQ(json["runs"][1]["range"], nlohmann::json::array({4, 5}));
    EXPECT_EQ(json["runs"][1]["attributes"]["__kIMFileTransferGUIDAttributeName"], "at_1_G1");

    auto blob = TypedStreamWriter::plainBody("Hello there");
    // Keeps "Hello" and two more bytes, so the file ends after "Hello t", four bytes short of the
    // full text. The command still exits 0 and marks the loss with complete set to false.
    blob.resize(std::string(blob.begin(), blob.end()).find("Hello") + 7);  // cut inside the text
    ostrel::test::writeFile(dir / "cut", blob);
    const auto cut = runKit({"body", (dir / "cut").string()});
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_EQ(nlohmann::json::parse(cut.out), (nlohmann::json{{"salvage", "Hello t"}, {"complete", false}}));

    // Nothing can be salvaged from these bytes, so the command fails, unlike the cut body above.
    ostrel::test::writeFile(dir / "junk", std::string("junk"));
    EXPECT_EQ(runKit({"body", (dir / "junk").string()}).exitCode, 1);
}

TEST(ArchiveKit, PayloadGivesTokenAndFields)
{
    TempDir dir;
    ostrel::test::writeFile(dir / "poll", KeyedArchiveWriter::pollPayload("Lunch?", {{"a", "Soup"}, {"b", "Salad"}}));
    const auto poll = runKit({"payload", (dir / "poll").string(), "--balloon",
                              "com.apple.messages.MSMessageExtensionBalloonPlugin:0:com.apple.messages.Polls"});
    ASSERT_EQ(poll.exitCode, 0) << poll.err;
    const auto json = nlohmann::json::parse(poll.out);
    EXPECT_EQ(json["token"], "[poll: Lunch? (Soup / Salad)]");
    EXPECT_EQ(json["fields"]["an"], "Polls");
    EXPECT_TRUE(json["fields"]["URL"]["url"].get<std::string>().starts_with("data:,"));
    EXPECT_TRUE(json["fields"]["sessionIdentifier"].is_null());

    // The same file is read twice: named as a URL balloon it gives neither token nor fields, and
    // without --balloon it gets a general token. The result depends on the argument as well as the
    // bytes.
    ostrel::test::writeFile(dir / "link", KeyedArchiveWriter::linkPreview("https://example.org", "Example"));
    const auto link = runKit({"payload", (dir / "link").string(), "--balloon", "com.apple.messages.URLBalloonProvider"});
    EXPECT_EQ(nlohmann::json::parse(link.out), (nlohmann::json{{"token", nullptr}, {"fields", nullptr}}));
    const auto noBalloon = runKit({"payload", (dir / "link").string()});
    EXPECT_EQ(nlohmann::json::parse(noBalloon.out)["token"], "[app message]");
}
