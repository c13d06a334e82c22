// The message and attachment statements: their text, the order they give, positional
// decoding with NULLs and missing columns, and attachments read once per message.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/messagesdb/MessageRow.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

// Returns the snapshot by value, so it stays usable after the connection opened here has closed.
SchemaSnapshot snapshotOf(const std::filesystem::path& path)
{
    ChatDatabase db(path);
    return db.schemaSnapshot();
}

// Reads the schema and runs the statement inside one `read` block, so the columns named in the SQL
// are those of the state the rows come from. Each row is decoded inside the callback, in the order
// the statement gives, and that order is what the ordering test compares.
std::vector<MessageRow> rowsOf(const std::filesystem::path& path, const std::vector<int64_t>& chats)
{
    ChatDatabase db(path);
    return db.read([&](SqliteConnection& c) {
        const auto schema = SchemaSnapshot::load(c, SchemaSnapshot::allTables());
        std::vector<MessageRow> rows;
        // The number of placeholders and the bound ids both come from `chats`; they must agree, as
        // a placeholder left unbound would read as NULL and match no chat.
        c.forEachRow(MessageRow::query(schema, chats.size()), {chats.begin(), chats.end()},
                     [&](const SqliteRow& row) { rows.emplace_back(row); });
        return rows;
    });
}

}  // namespace

TEST(MessageRowQuery, StatementText)
{
    TempDir dir;
    { Fixture f(dir / "chat.db"); }
    const SchemaSnapshot schema = snapshotOf(dir / "chat.db");
    // Every date becomes nanoseconds before comparison. 9223372036 is the largest whole number of
    // seconds that still fits a signed 64-bit integer after multiplying by 1000000000. Values
    // above it and below 1000000000000 count as neither unit and sort as 0.
    EXPECT_EQ(Extractor::sortableDate(),
              "CASE WHEN m.date >= 1000000000000 THEN m.date WHEN m.date > 9223372036 THEN 0 "
              "ELSE m.date * 1000000000 END");
    const std::string one = MessageRow::query(schema, 1);
    EXPECT_TRUE(one.starts_with("SELECT m.ROWID rid, m.guid, m.date, m.is_from_me, m.handle_id,\n       "
                                "m.service service, CAST(m.text AS BLOB) text,\n"));
    // Dates alone can tie, so the row id follows as second key and makes the order definite.
    EXPECT_TRUE(one.ends_with("WHERE cmj.chat_id IN (?)\nORDER BY " + Extractor::sortableDate() + ", m.ROWID"));
    EXPECT_TRUE(test::hasText(one,
                              "m.expressive_send_style_id effect\nFROM chat_message_join cmj JOIN message m ON "
                              "m.ROWID = cmj.message_id\n"));
    EXPECT_TRUE(test::hasText(MessageRow::query(schema, 3), "IN (?,?,?)\n"));

    // Only the copied snapshot loses the column. The statement must then select NULL under the
    // same alias, because rows are decoded by position and a dropped expression would shift
    // whatever follows it.
    SchemaSnapshot lacking = schema;
    lacking.tables["message"].erase("expressive_send_style_id");
    EXPECT_TRUE(test::hasText(MessageRow::query(lacking, 1), "\n       NULL effect\nFROM"));
    EXPECT_TRUE(test::hasText(Extractor::attachmentQuery(schema, 2),
                              "at.emoji_image_short_description genmoji,\n       at.guid aguid"
                              "\nFROM chat_message_join cmj\n"));
}

TEST(MessageRowQuery, OrderBySortableDateThenRowID)
{
    TempDir dir;
    std::vector<int64_t> ids;
    int64_t chat = 0;
    {
        // The inner block ends the fixture's lifetime before `rowsOf` opens the same file; the ids
        // are declared outside because the checks need them later.
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        // Seconds, nanoseconds, the undated band, equal dates, and NULL.
        ids.push_back(f.addMessage({.text = "seconds", .date = 5}, {chat}));
        ids.push_back(f.addMessage({.text = "nanos", .date = 4'000'000'000'000'000}, {chat}));
        ids.push_back(f.addMessage({.text = "undated", .date = 500'000'000'000}, {chat}));
        ids.push_back(f.addMessage({.text = "tie", .date = 5}, {chat}));
        // A NULL date makes both WHEN conditions NULL, so the ELSE branch runs and yields NULL
        // again. SQLite sorts NULL before every number in ascending order, hence ahead of the
        // undated row's 0.
        ids.push_back(f.addMessage({.text = "null", .date = std::nullopt}, {chat}));
    }
    // The sort keys in insertion order are 5000000000, 4000000000000000, 0, 5000000000 and NULL,
    // so neither insertion order nor the raw date would pass.
    const auto rows = rowsOf(dir / "chat.db", {chat});
    std::vector<int64_t> order;
    for (const auto& row : rows)
        order.push_back(row.rowid);
    // NULL first, then undated (0), then the two rows of 5 s by row id, then 4e15 ns.
    EXPECT_EQ(order, (std::vector<int64_t>{ids[4], ids[2], ids[0], ids[3], ids[1]}));
}

TEST(MessageRowQuery, DecodesByPositionWithNullsAndMissingColumns)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        // Nearly every column gets a distinct value, so two swapped positions in the decoder show
        // up as a wrong field.
        f.addMessage({.guid = "g1", .text = "caf\xC3\xA9", .date = 7, .isFromMe = true, .handleId = 3,
                       .itemType = 0, .associatedMessageType = 2001, .associatedMessageGuid = "p:0/x",
                       .associatedMessageEmoji = "e", .balloonBundleId = "b", .dateRetracted = 9,
                       .payloadData = sample::Blob{1, 2}, .error = 4, .isSent = 1, .scheduleType = 2,
                       .messageSummaryInfo = sample::Blob{3}, .expressiveSendStyleId = "fx"},
                      {chat});
        // Date 8 sorts after date 7, which is why g1 is `rows[0]` and g2 is `rows[1]` below.
        f.addMessage({.guid = "g2", .date = 8}, {chat});
        f.exec("UPDATE message SET is_from_me = NULL, handle_id = NULL, item_type = NULL, "
               "associated_message_type = NULL, date_retracted = NULL, error = NULL, is_sent = NULL, "
               "schedule_type = NULL, service = NULL WHERE guid = 'g2'");
    }
    auto rows = rowsOf(dir / "chat.db", {chat});
    ASSERT_EQ(rows.size(), 2u);
    // This reference, like `nulls` below, points into `rows` and must not be used once `rows` is
    // assigned again for the second file.
    const MessageRow& full = rows[0];
    EXPECT_EQ(full.guid, "g1");
    EXPECT_EQ(full.rawDate, 7);
    EXPECT_TRUE(full.isFromMe);
    EXPECT_EQ(full.handleID, 3);
    // The text is selected as a blob and compared byte by byte: the accented letter remains its
    // two UTF-8 bytes, giving five bytes for four characters.
    EXPECT_EQ(full.text, (MessageRow::Bytes{'c', 'a', 'f', 0xC3, 0xA9}));
    EXPECT_EQ(full.associatedType, 2001);
    EXPECT_EQ(full.associatedGUID, "p:0/x");
    EXPECT_EQ(full.associatedEmoji, "e");
    EXPECT_EQ(full.balloonBundleID, "b");
    // Only the presence of a retraction is kept: the stored 9 becomes true, just as error code 4
    // becomes `hasError`.
    EXPECT_TRUE(full.isRetracted);
    EXPECT_EQ(full.payload, (MessageRow::Bytes{1, 2}));
    EXPECT_TRUE(full.hasError);
    EXPECT_EQ(full.isSent, 1);
    EXPECT_EQ(full.scheduleType, 2);
    EXPECT_EQ(full.summaryInfo, (MessageRow::Bytes{3}));
    EXPECT_EQ(full.effect, "fx");

    const MessageRow& nulls = rows[1];
    // NULL has two meanings in a decoded row. Flags and the handle, item and association numbers
    // fall back to false or 0, whereas `isSent`, `scheduleType`, `service` and `text` stay empty
    // so that absent can be told from zero.
    EXPECT_FALSE(nulls.isFromMe);
    EXPECT_EQ(nulls.handleID, 0);
    EXPECT_EQ(nulls.itemType, 0);
    EXPECT_EQ(nulls.associatedType, 0);
    EXPECT_FALSE(nulls.isRetracted);
    EXPECT_FALSE(nulls.hasError);
    EXPECT_EQ(nulls.isSent, std::nullopt);
    EXPECT_EQ(nulls.scheduleType, std::nullopt);
    EXPECT_EQ(nulls.service, std::nullopt);
    EXPECT_EQ(nulls.text, std::nullopt);

    // A file without the optional columns reads them as NULL.
    {
        Fixture f(dir / "old.db");
        chat = f.addChat({});
        // The effect is stored before its column is dropped, so the empty result below is owed to
        // the missing column and not to a value that was never set.
        f.addMessage({.guid = "g3", .text = "x", .date = 7, .expressiveSendStyleId = "fx"}, {chat});
        f.exec("ALTER TABLE message DROP COLUMN expressive_send_style_id");
        f.exec("ALTER TABLE message DROP COLUMN message_summary_info");
    }
    rows = rowsOf(dir / "old.db", {chat});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].effect, std::nullopt);
    EXPECT_EQ(rows[0].summaryInfo, std::nullopt);
}

TEST(MessageRowQuery, AttachmentsOncePerMessageInJoinOrder)
{
    TempDir dir;
    int64_t chatA = 0, chatB = 0, message = 0, other = 0;
    {
        Fixture f(dir / "chat.db");
        chatA = f.addChat({});
        chatB = f.addChat({});
        // This message belongs to both chats, so a plain join over `chat_message_join` would meet
        // it twice and list its two attachments as four.
        message = f.addMessage({.text = "both", .date = 1}, {chatA, chatB});
        f.addAttachment(message, {.guid = "first", .mimeType = "image/jpeg"});
        f.addAttachment(message, {.guid = "second", .mimeType = "video/mp4", .isSticker = true});
        other = f.addMessage({.text = "one", .date = 2}, {chatA});
        f.addAttachment(other, {.guid = "third", .emojiDescription = "a cat"});
    }
    ChatDatabase db(dir / "chat.db");
    const auto attachments = db.read([&](SqliteConnection& c) {
        return Extractor::loadAttachments(c, {chatA, chatB}, SchemaSnapshot::load(c, SchemaSnapshot::allTables()));
    });
    // The result is keyed by message row id, with one entry for each of the two messages, however
    // many chats hold them.
    ASSERT_EQ(attachments.size(), 2u);
    const auto& two = attachments.at(message);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].guid, "first");
    EXPECT_EQ(two[0].mimeType, "image/jpeg");
    EXPECT_FALSE(two[0].isSticker);
    EXPECT_EQ(two[1].guid, "second");
    EXPECT_TRUE(two[1].isSticker);
    EXPECT_EQ(attachments.at(other).at(0).emojiDescription, "a cat");

    // An empty chat list must give an empty map, not an error.
    const auto noAttachments = db.read([&](SqliteConnection& c) {
        return Extractor::loadAttachments(c, {}, SchemaSnapshot::load(c, SchemaSnapshot::allTables()));
    });
    EXPECT_TRUE(noAttachments.empty());
}

// Either table may be absent: without the join table nothing links messages to attachments, and
// without the attachment table the links lead nowhere. Both must read as no attachments instead of
// a failed statement.
TEST(MessageRowQuery, MissingAttachmentTablesGiveNoAttachments)
{
    for (const std::string drop : {"DROP TABLE message_attachment_join", "DROP TABLE attachment"}) {
        TempDir dir;
        int64_t chat = 0;
        {
            Fixture f(dir / "chat.db");
            chat = f.addChat({});
            const int64_t m = f.addMessage({.text = "x", .date = 1}, {chat});
            // An attachment is linked before the drop, so the database did have something to lose.
            f.addAttachment(m, {.mimeType = "image/png"});
            f.exec(drop);
        }
        ChatDatabase db(dir / "chat.db");
        const auto attachments = db.read([&](SqliteConnection& c) {
            return Extractor::loadAttachments(c, {chat}, SchemaSnapshot::load(c, SchemaSnapshot::allTables()));
        });
        EXPECT_TRUE(attachments.empty()) << drop;
    }
}
