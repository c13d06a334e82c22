/*
 * Runs the kit's schema, token, bounds and summaries commands on small databases built with
 * Fixture and checks exit codes and output. The ids, counts and dates expected in the tests follow
 * from the order and values of the inserts in smallHome, so a change there has to be carried into
 * them. Fixtures made inside a test are closed before the kit reads their files. In these tests
 * exit code 1 stands for a file that could not be read or queried, 2 for a usage error and 3 for a
 * refused schema.
 */
#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using ostrel::sample::Fixture;
using ostrel::sample::storedNanoseconds;
using ostrel::sample::storedSeconds;
using ostrel::test::jsonLines;
using ostrel::test::runKit;
using ostrel::test::TempDir;

namespace {

// Insert order fixes the row ids the tests rely on: ann is handle 1 and bob 2, the pair is chat 1
// and the group chat 2. The fixture is local, so it is destroyed before the caller hands the path
// to the kit.
std::filesystem::path smallHome(const TempDir& dir)
{
    Fixture f(dir / "chat.db");
    const int64_t ann = f.addHandle({.id = "+15550000001"});
    const int64_t bob = f.addHandle({.id = "bob@example.com"});
    const int64_t pair = f.addChat({.guid = "iMessage;-;+15550000001", .chatIdentifier = "+15550000001"}, {ann});
    // The extra quarter second appears in bounds as 12:00:05.25Z, while summaries prints
    // 12:00:05Z.
    f.addMessage({.text = "hi", .date = storedNanoseconds(2024, 3, 1, 12, 0, 5) + 250'000'000, .handleId = ann},
                 {pair});
    // This date is stored in seconds and the one above in nanoseconds, so bounds has to tell the
    // units apart to print both. The destination caller here is what fills the chat's
    // ownerIdentifiers; the group has none and gets an empty list.
    f.addMessage({.text = "yo", .date = storedSeconds(2019, 5, 2), .isFromMe = true,
                  .destinationCallerId = "me@example.com"},
                 {pair});
    // With no guid given, summaries is expected to report chat-2. Bob is passed before ann, yet
    // participantHandles comes out as [1,2].
    const int64_t group = f.addChat({.style = 43, .chatIdentifier = "chat9", .displayName = "Hikers", .groupId = "G"},
                                    {bob, ann});
    f.addMessage({.text = "hey", .date = storedSeconds(2023, 1, 1, 8), .handleId = bob}, {group});
    return f.path();
}

}  // namespace

TEST(KitDatabase, SchemaVerdicts)
{
    TempDir dir;
    const auto good = smallHome(dir);
    const auto ok = runKit({"schema", good.string()});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, "ok\n");

    Fixture f(dir / "old.db");
    f.exec("DROP TABLE chat; ALTER TABLE message DROP COLUMN text; ALTER TABLE message DROP COLUMN attributedBody");
    f.close();
    const auto refused = runKit({"schema", (dir / "old.db").string()});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.out,
              "Unsupported Messages database — missing chat (missing table), message.text, message.attributedBody\n");
}

TEST(KitDatabase, TokenAndBounds)
{
    TempDir dir;
    const auto path = smallHome(dir).string();
    const auto token = runKit({"token", path});
    EXPECT_EQ(token.exitCode, 0);
    std::istringstream words(token.out);
    // If the second word is missing, version stays at -1 and fails the lower bound below.
    long long watermark = -1, version = -1;
    words >> watermark >> version;
    EXPECT_EQ(watermark, 3);
    EXPECT_GE(version, 1);

    const auto bounds = runKit({"bounds", path});
    EXPECT_EQ(bounds.exitCode, 0);
    EXPECT_EQ(bounds.out, "2019-05-02T00:00:00Z\n2024-03-01T12:00:05.25Z\n");

    Fixture empty(dir / "empty.db");
    empty.close();
    EXPECT_EQ(runKit({"bounds", (dir / "empty.db").string()}).out, "none\n");
    EXPECT_EQ(runKit({"token", (dir / "empty.db").string()}).out.substr(0, 2), "0 ");
}

TEST(KitDatabase, Summaries)
{
    TempDir dir;
    const auto run = runKit({"summaries", smallHome(dir).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // ordered_json keeps the keys in the order the kit wrote them, so dump matches the literals;
    // plain json would sort them.
    const auto rows = jsonLines<nlohmann::ordered_json>(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].dump(),
              R"({"kind":"oneToOne","chatID":1,"identifier":"+15550000001","service":"iMessage","handleID":1,)"
              R"("lastMessageDate":"2024-03-01T12:00:05Z","messageCount":2,"guid":"iMessage;-;+15550000001",)"
              R"("ownerIdentifiers":["me@example.com"]})");
    EXPECT_EQ(rows[1].dump(),
              R"({"kind":"group","chatID":2,"identifier":"chat9","service":"iMessage","displayName":"Hikers",)"
              R"("lastMessageDate":"2023-01-01T08:00:00Z","messageCount":1,"participantHandles":[1,2],)"
              R"("guid":"chat-2","groupID":"G","firstMessageDate":"2023-01-01T08:00:00Z","ownerIdentifiers":[]})");
}

TEST(KitDatabase, BadInputEndsInAClearError)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    // Plain text lacks SQLite's file header and is rejected, whereas a file of zero bytes would
    // open as an empty database.
    ostrel::test::writeFile(dir / "notes.txt", std::string(3000, 'n'));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string phrase;
    };
    // The test never creates a.db, yet its case expects 2 and not 1: the unknown option has to be
    // reported ahead of the file that cannot be opened.
    const Case cases[] = {
        {{"schema", (dir / "missing.db").string()}, 1, "No such file or directory"},
        {{"token", (dir / "folder").string()}, 1, "is a folder, not a file."},
        {{"bounds", (dir / "notes.txt").string()}, 1, "file is not a database"},
        {{"summaries", (dir / "notes.txt").string()}, 1, "file is not a database"},
        {{"summaries"}, 2, "missing DB"},
        {{"token", "a.db", "--fast"}, 2, "unknown option --fast"},
    };
    for (const auto& c : cases) {
        const auto run = runKit(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.err;
        EXPECT_TRUE(ostrel::test::hasText(run.err, c.phrase));
        EXPECT_TRUE(run.out.empty()) << run.out;
    }

    // A file without its message columns: refused by the schema check, and a query
    // that needs them fails with SQLite's own sentence.
    Fixture f(dir / "bare.db");
    f.exec("DROP TABLE message");
    f.close();
    const auto summaries = runKit({"summaries", (dir / "bare.db").string()});
    EXPECT_EQ(summaries.exitCode, 1);
    EXPECT_TRUE(ostrel::test::hasText(summaries.err, "no such table: message"));
    EXPECT_EQ(runKit({"schema", (dir / "bare.db").string()}).exitCode, 3);
}
