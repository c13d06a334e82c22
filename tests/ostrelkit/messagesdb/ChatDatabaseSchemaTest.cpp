/*
 * Checks how ChatDatabase copes with a database that lacks tables or columns. Each database starts
 * with the fixture's full schema, is changed by plain SQL and is then opened by its path. A
 * required part that is gone becomes a SchemaProblem and makes preflight throw, while an optional
 * one only changes the answers of the SchemaSnapshot and the SQL fragments built from it. No rows
 * are added, so the results depend on the schema alone.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

// A fresh full-schema database changed by the given statements.
std::filesystem::path databaseAfter(const TempDir& dir, const std::vector<std::string>& statements)
{
    // Numbers the files across calls, because SchemaProblems makes one database per case in the
    // same folder.
    static int serial = 0;
    Fixture f(dir / ("chat-" + std::to_string(++serial) + ".db"));
    for (const auto& sql : statements)
        f.exec(sql);
    // The fixture is destroyed on return, before the caller opens the file.
    return f.path();
}

std::vector<std::string> descriptions(const std::vector<SchemaProblem>& problems)
{
    std::vector<std::string> out;
    for (const auto& p : problems)
        out.push_back(p.description());
    return out;
}

// Replaces the message table by one with only the given columns.
std::string messageTableWith(const std::string& columns)
{
    // ROWID is built in, so a case lists only the other columns it wants to keep.
    return "DROP TABLE message; CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, " + columns + ")";
}

}  // namespace

TEST(ChatDatabaseSchema, SchemaProblems)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> statements;
        std::vector<std::string> problems;
    };
    // The problems are compared in order. Either body column is enough by itself: message.text and
    // message.attributedBody are reported only when both are gone, and then together at the end. A
    // missing table is a single entry and its columns are not listed as well.
    const Case cases[] = {
        {"full schema", {}, {}},
        {"no text column, attributedBody is enough", {"ALTER TABLE message DROP COLUMN text"}, {}},
        {"no attributedBody, text is enough", {"ALTER TABLE message DROP COLUMN attributedBody"}, {}},
        {"no chat table", {"DROP TABLE chat"}, {"chat (missing table)"}},
        {"guid and is_from_me", {messageTableWith("date INTEGER, handle_id INTEGER, text TEXT")},
         {"message.guid", "message.is_from_me"}},
        {"body problems after every other",
         {messageTableWith("guid TEXT, date INTEGER, handle_id INTEGER, service TEXT"),
          "DROP TABLE chat_message_join", "ALTER TABLE handle RENAME COLUMN id TO address"},
         {"handle.id", "chat_message_join (missing table)", "message.is_from_me", "message.text",
          "message.attributedBody"}},
        {"a missing message table stands alone", {"DROP TABLE message"}, {"message (missing table)"}},
        {"join columns", {"DROP TABLE chat_handle_join", "CREATE TABLE chat_handle_join (chat INTEGER, handle INTEGER)"},
         {"chat_handle_join.chat_id", "chat_handle_join.handle_id"}},
        {"letter case does not matter",
         {messageTableWith("GUID TEXT, Date INTEGER, IS_FROM_ME INTEGER, Handle_Id INTEGER, ATTRIBUTEDBODY BLOB")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatDatabase db(databaseAfter(dir, c.statements));
        EXPECT_EQ(descriptions(db.schemaProblems()), c.problems);
        // No problems means that preflight must pass; otherwise it must throw, which the rest of
        // the loop checks.
        if (c.problems.empty()) {
            EXPECT_NO_THROW(db.preflight());
            continue;
        }
        try {
            db.preflight();
            ADD_FAILURE() << "preflight passed";
        } catch (const UnsupportedSchemaError& error) {
            // The exception carries the same list in the same order as schemaProblems, so a caller
            // need not parse what().
            EXPECT_EQ(descriptions(error.problems()), c.problems);
        }
    }
}

TEST(ChatDatabaseSchema, ErrorDescription)
{
    const UnsupportedSchemaError error({{"handle", "id"}, {"chat", std::nullopt}});
    // The escapes are the UTF-8 bytes of the dash that the next expectation writes directly. An
    // entry without a column reads as a missing table.
    EXPECT_STREQ(error.what(), "Unsupported Messages database \xE2\x80\x94 missing handle.id, chat (missing table)");
    const UnsupportedSchemaError body({{"chat", std::nullopt}, {"message", "text"}, {"message", "attributedBody"}});
    EXPECT_STREQ(body.what(),
                 "Unsupported Messages database — missing chat (missing table), message.text, message.attributedBody");
    EXPECT_EQ(SchemaProblem({"message", "guid"}), SchemaProblem({"message", "guid"}));
    EXPECT_NE(SchemaProblem({"message", "guid"}), SchemaProblem({"message", std::nullopt}));
}

TEST(ChatDatabaseSchema, SnapshotAndColumnReferences)
{
    TempDir dir;
    // Three changes at once: an optional column gone, an optional table gone, and a column whose
    // name differs only in letter case.
    ChatDatabase db(databaseAfter(dir, {"ALTER TABLE message DROP COLUMN item_type", "DROP TABLE chat_lookup",
                                        "ALTER TABLE handle RENAME COLUMN person_centric_id TO Person_Centric_ID"}));
    const SchemaSnapshot snapshot = db.schemaSnapshot();

    std::vector<std::string> names;
    // allTables is the fixed list of known tables, so chat_lookup is in it although this database
    // has dropped it.
    for (const auto table : SchemaSnapshot::allTables())
        names.emplace_back(tableName(table));
    EXPECT_EQ(names, (std::vector<std::string>{"attachment", "chat", "chat_handle_join", "chat_lookup",
                                               "chat_message_join", "handle", "message", "message_attachment_join"}));
    EXPECT_FALSE(snapshot.hasTable(MessagesTable::chatLookup));
    EXPECT_FALSE(snapshot.tables.contains("chat_lookup"));
    EXPECT_TRUE(snapshot.tables.at("handle").contains("person_centric_id"));  // stored lower-cased
    EXPECT_TRUE(snapshot.hasColumn(MessagesTable::message, "attributedBody"));
    EXPECT_TRUE(snapshot.hasColumn(MessagesTable::message, "ATTRIBUTEDBODY"));
    // Asking for a column of an absent table answers false and does not fail.
    EXPECT_FALSE(snapshot.hasColumn(MessagesTable::chatLookup, "chat"));

    // A missing column becomes the literal NULL, so a statement that uses it still compiles; a
    // present one is qualified with the given alias.
    EXPECT_EQ(snapshot.ref(MessagesTable::message, "item_type", "m"), "NULL");
    EXPECT_EQ(snapshot.ref(MessagesTable::chat, "chat_identifier", "c"), "c.chat_identifier");
    EXPECT_EQ(snapshot.ref(MessagesTable::handle, "person_centric_id", "h"), "h.person_centric_id");

    EXPECT_FALSE(snapshot.hasColumns(ChatDatabase::systemEventColumns));
    EXPECT_TRUE(snapshot.hasColumns(ChatDatabase::attachmentLinkColumns));
    EXPECT_TRUE(snapshot.hasColumns(ChatDatabase::personLinkColumns));
    EXPECT_FALSE(snapshot.hasColumns(ChatDatabase::chatLinkColumns));

    // Without item_type every row reads as a real message.
    EXPECT_EQ(ChatDatabase::realMessageFilter(snapshot), "COALESCE(NULL, 0) = 0 AND COALESCE(m.associated_message_type, 0) = 0");

    // These gaps are listed here for information. A table that is gone counts once, as a table.
    EXPECT_EQ(descriptions(db.missingOptionalColumns()), (std::vector<std::string>{"message.item_type", "chat_lookup (missing table)"}));
    // An empty column list is satisfied even by an absent table. Otherwise every listed column
    // must exist, in whatever letter case, so one missing name makes the answer false.
    EXPECT_TRUE(db.hasColumns({}, MessagesTable::chatLookup));
    EXPECT_FALSE(db.hasColumns({"chat"}, MessagesTable::chatLookup));
    EXPECT_TRUE(db.hasColumns({"guid", "TEXT"}, MessagesTable::message));
    EXPECT_FALSE(db.hasColumns({"guid", "item_type"}, MessagesTable::message));
}
