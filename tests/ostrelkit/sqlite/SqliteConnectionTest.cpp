/*
 * Builds SQLite files in a temporary directory through a writing fixture, then reads them back
 * through the read-only connection or the database class on top of it. The damage tests share two
 * helpers: one writes a good database, the other runs a series of reads over a file and hands back
 * the first SqliteError as a value, so that success and failure can be compared alike. The other
 * tests check column conversion, parameter binding and companion connections on small files. In
 * each case the fixture commits, closes or leaves scope before the reading starts.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

// A small but complete database: a few pages, so that damage to later pages shows only
// when a query reaches them.
std::filesystem::path makeDatabase(const TempDir& dir, const std::string& name)
{
    Fixture f(dir / name);
    f.begin();
    const int64_t handle = f.addHandle({.id = "+15550001111"});
    const int64_t chat = f.addChat({.chatIdentifier = "+15550001111"}, {handle});
    // 400 texts of 200 characters make at least 80,000 bytes, well above the 40,000 that the
    // damage test demands before it cuts and overwrites the file.
    for (int i = 1; i <= 400; ++i)
        f.addMessage({.text = std::string(200, 'x'), .date = i, .handleId = handle}, {chat});
    f.commit();
    return f.path();
}

// Opens and reads everything a list load reads; the error, if any.
std::optional<SqliteError> openAndRead(const std::filesystem::path& path)
{
    // Only SqliteError becomes a return value; an exception of another type escapes and fails the
    // calling test.
    try {
        ChatDatabase db(path, [](double) {});
        db.preflight();
        db.conversationSummaries();
        db.groupConversationSummaries();
        db.handleLabels();
        db.messageDateBounds();
        // Reads all columns of all messages, so damage in a page that the summaries did not touch
        // still has to surface.
        db.read([](SqliteConnection& c) { return c.fetchAll("SELECT * FROM message").size(); });
        return std::nullopt;
    } catch (const SqliteError& error) {
        return error;
    }
}

}  // namespace

// SQLite's process-wide allocation figures cost every allocation of every connection one
// shared lock; a program that reads through this type keeps none, whatever opened SQLite
// first (here the fixture's writing connection).
TEST(SqliteConnection, SqliteKeepsNoProcessWideAllocationFigures)
{
    TempDir dir;
    const auto path = makeDatabase(dir, "figures.db");
    ASSERT_EQ(openAndRead(path), std::nullopt);
    auto connection = SqliteConnection::openReadOnly(path);
    // The connection stays open past this fetch, so the zeros below cannot come from memory having
    // been given back.
    EXPECT_EQ(connection.fetchAll("SELECT text FROM message").size(), 400u);
    EXPECT_EQ(sqlite3_memory_used(), 0);
    // Both start at -1, so a zero can only have been written by the status call. The peak matters
    // too: it would keep a trace of memory counted earlier and freed since.
    sqlite3_int64 now = -1;
    sqlite3_int64 peak = -1;
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0), SQLITE_OK);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(peak, 0);
}

TEST(SqliteConnection, BadFilesFailWithAClearError)
{
    TempDir dir;
    const auto good = makeDatabase(dir, "good.db");
    const auto bytes = test::readFile(good);
    ASSERT_GT(bytes.size(), 40'000u);

    test::writeFile(dir / "notes.txt", std::string("These are not the droids you are looking for.\n"));
    test::writeFile(dir / "empty-name-but-text.db", std::string(5000, 'A'));
    // The header survives and still describes the full-length file, so this is recognised as a
    // database and fails as corrupt, not as a foreign file.
    test::writeFile(dir / "half.db", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    // 100 bytes is exactly the length of the SQLite file header, with no table content after it.
    test::writeFile(dir / "header-only.db", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    auto scrambled = bytes;
    // The first 4096 bytes stay intact, header included. The rest gets a repeatable pattern of
    // values 0 to 250: offset 4096 gives 247, offset 4097 gives 134.
    for (size_t i = 4096; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<uint8_t>(i * 7919 % 251);
    test::writeFile(dir / "scrambled.db", scrambled);
    auto badHeader = bytes;
    // Breaks the first letter of the signature that SQLite checks; all other bytes stay as they
    // were.
    badHeader[0] = 'X';
    test::writeFile(dir / "bad-header.db", badHeader);

    struct Case {
        std::string file;
        // Two codes are listed where either counts as a correct report of the damage.
        std::vector<int> codes;  // acceptable primary codes
        std::string phrase;      // part of the sentence
    };
    const Case cases[] = {
        {"missing.db", {SQLITE_CANTOPEN}, "No such file or directory"},
        {"notes.txt", {SQLITE_NOTADB}, "file is not a database"},
        {"empty-name-but-text.db", {SQLITE_NOTADB}, "file is not a database"},
        {"bad-header.db", {SQLITE_NOTADB}, "file is not a database"},
        {"half.db", {SQLITE_CORRUPT}, "malformed"},
        {"header-only.db", {SQLITE_CORRUPT, SQLITE_NOTADB}, ""},
        {"scrambled.db", {SQLITE_CORRUPT, SQLITE_NOTADB}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto error = openAndRead(dir / c.file);
        ASSERT_TRUE(error.has_value());
        const std::string sentence = error->what();
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), error->primaryCode()), c.codes.end()) << sentence;
        EXPECT_TRUE(test::hasText(sentence, c.phrase));
        EXPECT_EQ(sentence.back(), '.') << sentence;
    }
    // The undamaged file is the control: the same reads must pass on it, or the failures above
    // would prove nothing.
    EXPECT_FALSE(openAndRead(good).has_value());
    EXPECT_EQ(test::readFile(good), bytes);  // nothing was written
}

TEST(SqliteConnection, OpenErrorNamesTheFile)
{
    TempDir dir;
    try {
        ChatDatabase db(dir / "nowhere" / "chat.db");
        FAIL();
    } catch (const SqliteError& error) {
        // rfind from position 0 is a prefix test: the sentence must begin with this text, and what
        // follows the colon is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open the Messages database at " + (dir / "nowhere" / "chat.db").string() + ": ", 0), 0u)
            << error.what();
    }
}

TEST(SqliteConnection, ColumnsByNameAndStorageClasses)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.close();
    ChatDatabase db(dir / "chat.db");
    // The row is returned out of the read, so its values must remain usable after the query has
    // ended.
    const auto row = db.read([](SqliteConnection& c) {
        return *c.fetchOne("SELECT 7 i, NULL n, 'héllo' t, x'00ff' b, 2.0 whole, 2.5 half, '12' digits, 3 i");
    });
    EXPECT_EQ(row.integer("i"), 7);  // the first column of a repeated name
    EXPECT_EQ(row.optionalInteger("n"), std::nullopt);
    EXPECT_EQ(row.optionalText("n"), std::nullopt);
    EXPECT_EQ(row.optionalBlob("n"), std::nullopt);
    EXPECT_TRUE(row.isNull("n"));
    EXPECT_EQ(row.text("t"), "héllo");
    EXPECT_EQ(row.blob("b"), (SqliteBlob{0x00, 0xff}));
    // A text read as a blob gives its UTF-8 bytes: five letters, but é takes two, hence 6.
    EXPECT_EQ(row.blob("t").size(), 6u);
    EXPECT_EQ(row.text("i"), "7");
    EXPECT_EQ(row.text("whole"), "2.0");
    // A real converts to an integer only when nothing is lost: 2.0 passes here, 2.5 is refused in
    // the table below.
    EXPECT_EQ(row.integer("whole"), 2);

    struct Bad {
        const char* column;
        const char* sentence;
    };
    const Bad bad[] = {
        {"n", "Column \"n\" is NULL where a value is required."},
        {"half", "Column \"half\" holds a fractional number where a whole number was expected."},
        {"digits", "Column \"digits\" holds text where a whole number was expected."},
        {"b", "Column \"b\" holds a blob where a whole number was expected."},
        {"nope", "The query has no column named \"nope\"."},
    };
    for (const auto& b : bad) {
        try {
            row.integer(b.column);
            ADD_FAILURE() << b.column;
        } catch (const SqliteError& error) {
            EXPECT_EQ(std::string(error.what()), b.sentence);
            // Asking for the wrong column or type fails the same way each time, so it must not be
            // classed as worth retrying.
            EXPECT_FALSE(ChatDatabase::isRetried(error.primaryCode()));
        }
    }
    EXPECT_THROW(row.text("n"), SqliteError);
}

TEST(SqliteConnection, FetchFormsAndBinding)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    // Inserted in this order into an empty table, the handles get ROWIDs 1, 2 and 3, which the
    // queries below rely on.
    for (const char* id : {"a", "b", "c"})
        f.addHandle({.id = id});
    f.close();
    ChatDatabase db(dir / "chat.db");
    db.read([](SqliteConnection& c) {
        // MAX over no rows still yields one row holding NULL, so this covers a NULL result, while
        // the fetchOne below covers a result without rows.
        EXPECT_EQ(c.fetchInteger("SELECT MAX(ROWID) FROM handle WHERE id = ?", {std::string("zzz")}), std::nullopt);
        EXPECT_EQ(c.fetchInteger("SELECT ROWID FROM handle WHERE id = ?", {std::string("b")}), 2);
        EXPECT_EQ(c.fetchOne("SELECT * FROM handle WHERE ROWID > ?", {int64_t{9}}), std::nullopt);
        // The ids are bound as 3, 1 but the rows come back as a, c: ORDER BY decides, not the
        // binding order.
        const auto rows = c.fetchAll("SELECT id FROM handle WHERE ROWID IN (?, ?) ORDER BY ROWID",
                                     {int64_t{3}, int64_t{1}});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].text("id"), "a");
        EXPECT_EQ(rows[1].text("id"), "c");
        std::vector<std::string> seen;
        c.forEachRow("SELECT id FROM handle WHERE id != ?", {std::string("a")},
                     [&](const SqliteRow& row) { seen.push_back(row.text("id")); });
        EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
        // A quote in a bound text is data, not SQL.
        EXPECT_EQ(c.fetchInteger("SELECT COUNT(*) FROM handle WHERE id = ?", {std::string("a' OR '1'='1")}), 0);
    });
}

TEST(SqliteConnection, CompanionsReadTheSameFileInReadsOfTheirOwn)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
    }
    SqliteConnection connection = SqliteConnection::openReadOnly(dir / "chat.db");
    // Asking for index 1 first must also open index 0, hence the count of 2.
    SqliteConnection& second = connection.companion(1);
    EXPECT_EQ(connection.companionCount(), 2u) << "the ones before it open too";
    EXPECT_EQ(&connection.companion(1), &second) << "kept, not opened again";
    EXPECT_EQ(second.fetchInteger("SELECT max(ROWID) FROM chat"), chat);
    connection.execute("BEGIN");
    // A plain BEGIN is deferred in SQLite; this select is what actually starts the read.
    connection.fetchInteger("SELECT count(*) FROM chat");
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_FALSE(second.inTransaction());
    connection.execute("COMMIT");
    // Moved with the connection.
    SqliteConnection moved = std::move(connection);
    EXPECT_EQ(moved.companionCount(), 2u);

    SqliteConnection memory = SqliteConnection::openReadOnly(":memory:");
    // An in-memory database is private to its connection, so a second one could not read the same
    // data; even the first companion is refused.
    EXPECT_THROW(memory.companion(0), SqliteError);
}
