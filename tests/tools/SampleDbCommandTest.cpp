/*
 * Runs the sample-db command and then inspects what it left on disk. Successful runs are read back
 * through ReadOnlyDb, so the printed summary and the effect of the seed are judged by the stored
 * rows. Refused runs must leave no new database, with exit code 1 for a destination that already
 * exists and 2 for bad arguments.
 */
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/Sql.h"

#include <gtest/gtest.h>

using ostrel::test::ReadOnlyDb;
using ostrel::test::readFile;
using ostrel::test::runKit;
using ostrel::test::TempDir;

namespace {

// Flattens eight tables into one list of row texts. The ORDER BY clauses make the order
// repeatable, so two databases compare by content and not by the bytes or page layout of their
// files. A missing table throws from rows.
std::vector<std::string> contentOf(const std::filesystem::path& path)
{
    ReadOnlyDb db(path);
    std::vector<std::string> all;
    for (const char* sql : {
             "SELECT * FROM handle ORDER BY ROWID",
             "SELECT * FROM chat ORDER BY ROWID",
             "SELECT * FROM chat_handle_join ORDER BY chat_id, handle_id",
             "SELECT * FROM message ORDER BY ROWID",
             "SELECT * FROM chat_message_join ORDER BY chat_id, message_id",
             "SELECT * FROM attachment ORDER BY ROWID",
             "SELECT * FROM message_attachment_join ORDER BY message_id, attachment_id",
             "SELECT * FROM chat_lookup ORDER BY chat, identifier",
         }) {
        auto rows = db.rows(sql);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

TEST(SampleDbCommand, WritesADatabaseAndContactsAndSaysWhat)
{
    TempDir dir;
    const auto run = runKit({"sample-db", (dir / "chat.db").string(), "--messages", "800", "--people", "10", "--groups",
                             "2", "--seed", "5", "--contacts", (dir / "c.vcf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ReadOnlyDb db(dir / "chat.db");
    // The counts come from the finished file, so the command's report has to agree with what was
    // stored. The text stops before the number of contacts, which is not recomputed here; only the
    // ending is checked.
    const std::string expected = "sample-db: " + (dir / "chat.db").string() + ": " +
                                 std::to_string(db.integer("SELECT COUNT(*) FROM handle")) + " handles, " +
                                 std::to_string(db.integer("SELECT COUNT(*) FROM chat")) + " chats, " +
                                 std::to_string(db.integer("SELECT COUNT(*) FROM message")) + " messages, " +
                                 std::to_string(db.integer("SELECT COUNT(*) FROM attachment")) + " attachments, ";
    EXPECT_TRUE(run.out.starts_with(expected)) << run.out;
    EXPECT_TRUE(run.out.ends_with(" contacts\n")) << run.out;
    // The requested 800 is checked as a minimum, not as an exact count.
    EXPECT_GE(db.integer("SELECT COUNT(*) FROM message"), 800);
    EXPECT_FALSE(readFile(dir / "c.vcf").empty());
}

TEST(SampleDbCommand, SameSeedGivesTheSameContent)
{
    TempDir dir;
    const auto make = [&](const std::string& name, const std::string& seed) {
        const auto run = runKit({"sample-db", (dir / name).string(), "--messages", "1500", "--seed", seed});
        // ASSERT_EQ needs a function returning void, so this lambda uses EXPECT_EQ and carries on
        // after a failed run; if no file was written, opening it in contentOf throws.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return contentOf(dir / name);
    };
    const auto first = make("a.db", "9");
    const auto second = make("b.db", "9");
    // A different seed must change the content, otherwise a command that ignored the seed would
    // pass the equality check.
    const auto other = make("c.db", "10");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(SampleDbCommand, RefusesToOverwrite)
{
    TempDir dir;
    ostrel::test::writeFile(dir / "taken", std::string("keep me"));
    // The occupied path is first the database and then the contacts file. In the second case
    // new.db must not exist afterwards, so a refusal over the contacts may not leave a database
    // behind.
    const std::pair<std::vector<std::string>, std::filesystem::path> cases[] = {
        {{"sample-db", (dir / "taken").string(), "--messages", "10"}, dir / "taken"},
        {{"sample-db", (dir / "new.db").string(), "--messages", "10", "--contacts", (dir / "taken").string()},
         dir / "taken"},
    };
    for (const auto& [args, taken] : cases) {
        const auto run = runKit(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(ostrel::test::hasText(run.err, taken.string() + " already exists"));
        EXPECT_EQ(run.out, "");
        // "keep me" is 7 bytes long, so a truncated or replaced file would show here.
        EXPECT_EQ(readFile(taken).size(), 7u);
        EXPECT_FALSE(std::filesystem::exists(dir / "new.db"));
    }
}

TEST(SampleDbCommand, BadArgumentsAreUsageErrors)
{
    TempDir dir;
    const std::string out = (dir / "x.db").string();
    // The value cases cover a missing value, a word, negative numbers, too few people and
    // 99999999999, which does not fit in 32 bits. The last case gives a second path. No list is
    // empty, which args.back() below depends on.
    const std::vector<std::vector<std::string>> cases = {
        {"sample-db"},
        {"sample-db", out, "--messages"},
        {"sample-db", out, "--messages", "many"},
        {"sample-db", out, "--messages", "-1"},
        {"sample-db", out, "--people", "2"},
        {"sample-db", out, "--seed", "-3"},
        {"sample-db", out, "--groups", "99999999999"},
        {"sample-db", out, "--colour", "red"},
        {"sample-db", out, (dir / "y.db").string()},
    };
    for (const auto& args : cases) {
        const auto run = runKit(args);
        EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
        EXPECT_TRUE(ostrel::test::hasText(run.err, "usage: ostrel-kit sample-db"));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
