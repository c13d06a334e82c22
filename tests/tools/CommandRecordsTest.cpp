// ostrel-kit records: one JSON line per record, then one per skipped row.

#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ostrel::sample::Fixture;
using ostrel::sample::storedNanoseconds;
using ostrel::test::jsonLines;
using ostrel::test::runKit;
using ostrel::test::TempDir;

TEST(CommandRecords, RecordsThenSkippedRows)
{
    TempDir dir;
    // Declared outside the block because the ids are needed after the fixture has closed the
    // database.
    int64_t chatA = 0, chatB = 0;
    {
        Fixture f(dir / "chat.db");
        chatA = f.addChat({});
        chatB = f.addChat({.style = 43});
        // The extra 250,000,000 nanoseconds are a quarter of a second, which the printed time,
        // 12:00:05Z, drops. Handle 4 is just a number here; the options below refer to it.
        f.addMessage({.guid = "g1", .text = "hello", .date = storedNanoseconds(2024, 3, 1, 12, 0, 5) + 250'000'000,
                      .handleId = 4},
                     {chatA});
        // A reaction to part 0 of g1. It gives no record of its own but appears in g1's reactions,
        // as a heart by Me.
        f.addMessage({.date = storedNanoseconds(2024, 3, 1, 12, 1), .isFromMe = true, .associatedMessageType = 2000,
                      .associatedMessageGuid = "p:0/g1"},
                     {chatA});
        // Older than g2, yet printed after it, because skipped rows follow the records.
        f.addMessage({.text = "", .date = storedNanoseconds(2024, 3, 2)}, {chatB});
        // The error on an outgoing message adds " [not delivered]" to its text and sets flag 8.
        f.addMessage({.guid = "g2", .text = "sent", .date = storedNanoseconds(2024, 3, 3), .isFromMe = true,
                      .error = 1},
                     {chatB});
    }
    const auto oneToOne = runKit({"records", (dir / "chat.db").string(), std::to_string(chatA) + "," +
                                  std::to_string(chatB), "--target-handles", "4"});
    ASSERT_EQ(oneToOne.exitCode, 0) << oneToOne.err;
    const auto parsed = jsonLines(oneToOne.out);
    // Two records and one skipped row; the reaction is not counted.
    ASSERT_EQ(parsed.size(), 3u) << oneToOne.out;
    EXPECT_EQ(parsed[0].dump(),
              R"({"guid":"g1","date":"2024-03-01T12:00:05Z","speaker":"Them","isTarget":true,"service":"iMessage",)"
              R"("text":"hello","hadAttachment":false,"reactions":[{"by":"Me","emoji":"\u2764\ufe0f"}],)"
              R"("isInvisibleInk":false,"flags":0})"_json.dump());
    EXPECT_EQ(parsed[1]["text"], "sent [not delivered]");
    EXPECT_EQ(parsed[1]["flags"], 8);
    EXPECT_EQ(parsed[2].dump(), R"({"skipped":"emptyBody","date":"2024-03-02T00:00:00Z"})"_json.dump());

    // Without target handles the sender is named by the label given for the handle, instead of
    // Them.
    const auto group = runKit({"records", (dir / "chat.db").string(), std::to_string(chatA), "--labels", "4=Ann"});
    ASSERT_EQ(group.exitCode, 0) << group.err;
    EXPECT_EQ(jsonLines(group.out).at(0)["speaker"], "Ann");
}

TEST(CommandRecords, RefusedSchemaAndBadUsage)
{
    TempDir dir;
    {
        Fixture f(dir / "chat.db");
        f.exec("DROP TABLE chat_message_join");
    }
    const auto refused = runKit({"records", (dir / "chat.db").string(), "1"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_TRUE(refused.err.starts_with("Unsupported Messages database")) << refused.err;

    // The database still lacks its table, so exit code 2 instead of 3 shows that bad arguments are
    // refused before the schema is. "one" is not a chat id, and the label "4" has no name.
    EXPECT_EQ(runKit({"records", (dir / "chat.db").string(), "one"}).exitCode, 2);
    EXPECT_EQ(runKit({"records", (dir / "chat.db").string(), "1", "--labels", "4"}).exitCode, 2);
}
