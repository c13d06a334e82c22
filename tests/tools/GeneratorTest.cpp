/*
 * Checks the sample database generator by reading back what it wrote. Most tests share one
 * generated home, opened read-only, and put SQL questions to it: which kinds of rows exist,
 * whether they refer to each other correctly, and whether archived bodies, app payloads and the
 * contacts file can be decoded. Message text may sit in either of two columns, so those queries go
 * through a temporary table that holds the decoded text. The remaining tests make small files of
 * their own for repeatability, failures, option limits and tiny histories, or call the text and
 * number helpers directly.
 */
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/Sql.h"
#include "tools/sampledb/Generator.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/archives/AttachmentInfo.h"
#include "ostrelkit/archives/AttributedBody.h"
#include "tools/sampledb/SampleText.h"
#include "tools/sampledb/VCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string_view>

using namespace ostrel;
using ostrel::test::ReadOnlyDb;
using ostrel::test::TempDir;

namespace {

// The text a message row shows: its archived body decoded, else its text column.
std::optional<std::string> shownText(const std::optional<std::string>& text, std::optional<std::vector<uint8_t>> archive)
{
    // An archive takes precedence over the text column. If it cannot be decoded the result is
    // empty, with no fallback to the text, so a broken archive shows up in the tests instead of
    // being covered by the other column.
    if (archive) {
        if (const auto body = AttributedBody::parse(*archive))
            return toUtf8(body->text);
        return std::nullopt;
    }
    return text;
}

// Makes shownText callable from SQL as a function of two arguments, the text and the archive. A
// NULL argument becomes an empty optional, and an empty result goes back as NULL.
void shownFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    std::optional<std::string> text;
    // The length comes from SQLite's byte count, so the text is not cut at an embedded zero byte.
    if (sqlite3_value_type(values[0]) != SQLITE_NULL)
        text = std::string(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                           static_cast<size_t>(sqlite3_value_bytes(values[0])));
    std::optional<std::vector<uint8_t>> archive;
    if (sqlite3_value_type(values[1]) != SQLITE_NULL) {
        // For a blob of length zero SQLite returns a null pointer and a count of 0, which makes an
        // empty vector here. That is still an archive, unlike NULL.
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_value_blob(values[1]));
        archive = std::vector<uint8_t>(bytes, bytes + sqlite3_value_bytes(values[1]));
    }
    const auto shown = shownText(text, std::move(archive));
    // SQLITE_TRANSIENT makes SQLite copy the text before `shown` goes out of scope.
    if (shown)
        sqlite3_result_text(context, shown->data(), static_cast<int>(shown->size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

// One small generated home shared by the content tests (a few thousand messages keeps
// the sanitizer build quick).
class GeneratedHome : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, which is why the members are static. The files
    // must be complete before the read-only connection opens, and the seed is fixed because the
    // minimum counts in the tests are set for this very data.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<TempDir>();
        sample::GeneratorOptions options;
        options.seed = 3;
        options.people = 30;
        options.groups = 6;
        options.messages = 4000;
        summary_ = sample::generate(dbPath(), options, vcfPath());
        db_ = std::make_unique<ReadOnlyDb>(dbPath());
        // Queries about what messages say read `shown_message`: a copy of the message
        // table with each row's shown text as `body`, whichever column holds it.
        sqlite3_create_function(db_->handle(), "shown", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, shownFunction,
                                nullptr, nullptr);
        // A temporary table belongs to the connection and not to the file, so it can be made
        // although the database is open read-only. Queries on it must use this same connection.
        // The bodies are decoded once here instead of in each query.
        db_->rows("CREATE TEMP TABLE shown_message AS SELECT m.*, shown(m.text, m.attributedBody) AS body FROM main.message m");
    }
    // The connection goes first, so that the file is closed before its folder is removed.
    static void TearDownTestSuite()
    {
        db_.reset();
        dir_.reset();
    }
    // Both paths need the folder, so they are valid only between the suite's set-up and tear-down.
    static std::filesystem::path dbPath() { return *dir_ / "chat.db"; }
    static std::filesystem::path vcfPath() { return *dir_ / "contacts.vcf"; }
    static const ReadOnlyDb& db() { return *db_; }

    static inline std::unique_ptr<TempDir> dir_;
    static inline std::unique_ptr<ReadOnlyDb> db_;
    static inline sample::GeneratorSummary summary_;
};

// An unknown table gives no rows rather than an error, so an empty set means that the table is
// missing. The name is pasted into the SQL, so it has to be a plain table name.
std::set<std::string> columnsOf(const ReadOnlyDb& db, const std::string& table)
{
    std::set<std::string> names;
    for (const auto& row : db.rows("SELECT name FROM pragma_table_info('" + table + "')"))
        names.insert(row);
    return names;
}

TEST_F(GeneratedHome, HasEveryTableAndColumnTheReaderUses)
{
    // What the reader requires, and what it reads when present.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"handle", {"id", "person_centric_id"}},
        {"chat", {"style", "guid", "chat_identifier", "service_name", "display_name", "group_id"}},
        {"chat_handle_join", {"chat_id", "handle_id"}},
        {"chat_message_join", {"chat_id", "message_id", "message_date"}},
        {"message",
         {"guid", "date", "is_from_me", "handle_id", "text", "attributedBody", "service", "item_type",
          "associated_message_type", "associated_message_guid", "associated_message_emoji", "balloon_bundle_id",
          "date_retracted", "date_edited", "payload_data", "group_action_type", "group_title", "other_handle", "error",
          "is_sent", "schedule_type", "destination_caller_id", "message_summary_info", "expressive_send_style_id"}},
        {"message_attachment_join", {"message_id", "attachment_id"}},
        {"attachment", {"guid", "mime_type", "uti", "transfer_name", "is_sticker", "emoji_image_short_description"}},
        {"chat_lookup", {"chat", "identifier"}},
    };
    for (const auto& [table, columns] : expected) {
        const auto present = columnsOf(db(), table);
        EXPECT_FALSE(present.empty()) << table << " is missing";
        for (const auto& column : columns)
            EXPECT_TRUE(present.count(column)) << table << "." << column << " is missing";
    }

    // The indexes a real file has on the join tables and on message dates.
    const std::vector<std::pair<std::string, std::string>> indexed = {
        {"chat_message_join", "message_id"}, {"chat_message_join", "chat_id"},
        {"chat_handle_join", "handle_id"},   {"message_attachment_join", "message_id"},
        {"message_attachment_join", "attachment_id"}, {"message", "date"},
    };
    for (const auto& [table, column] : indexed) {
        // seqno 0 is the leading column of an index, the one a lookup can start from. An index on
        // (chat_id, message_date) would count for chat_id but not for message_date.
        const int64_t count = db().integer("SELECT COUNT(*) FROM pragma_index_list('" + table +
                                           "') il JOIN pragma_index_info(il.name) ii WHERE ii.seqno = 0 AND ii.name = '" +
                                           column + "'");
        EXPECT_GT(count, 0) << "no index leads with " << table << "." << column;
    }
    // In this mode SQLite keeps no write-ahead log beside the database, so the one file holds
    // everything.
    EXPECT_EQ(db().rows("PRAGMA journal_mode"), std::vector<std::string>{"delete"});
    EXPECT_EQ(db().rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(GeneratedHome, CoversEveryKindOfRow)
{
    struct Kind {
        const char* what;
        const char* where;   // a condition on message m with its shown text as m.body (or a whole query when it starts with SELECT)
        int64_t atLeast;
    };
    // The counts are lower limits. For dates, 9223372036 is the largest number of seconds that
    // still fits a signed 64-bit integer when turned into nanoseconds; the value 500000000000 lies
    // between that and the smallest nanosecond date looked for, 1000000000000. In LIKE an
    // underscore stands for exactly one character, so 'p:_/%' finds references such as p:0/ with a
    // one-digit part number.
    const Kind kinds[] = {
        {"bodies in the text column only", "m.text IS NOT NULL AND m.attributedBody IS NULL AND m.associated_message_type = 0 AND m.item_type = 0", 300},
        {"bodies in the archive only", "m.text IS NULL AND m.attributedBody IS NOT NULL AND m.associated_message_type = 0 AND m.item_type = 0", 1500},
        {"bodies in both columns", "m.text IS NOT NULL AND m.attributedBody IS NOT NULL", 300},
        {"owner's messages with a caller id", "m.is_from_me = 1 AND m.destination_caller_id IN ('+14155550100', 'robin.sample@icloud.com')", 500},
        {"dates in seconds", "m.date > 0 AND m.date <= 9223372036", 50},
        {"dates in nanoseconds", "m.date >= 1000000000000", 2000},
        {"date 0", "m.date = 0", 1},
        {"negative dates", "m.date < 0", 1},
        {"dates between the two units", "m.date = 500000000000", 1},
        {"NULL dates", "m.date IS NULL", 1},
        {"tapbacks", "m.associated_message_type BETWEEN 2000 AND 2005", 20},
        {"custom emoji tapbacks", "m.associated_message_type = 2006 AND m.associated_message_emoji <> ''", 2},
        {"sticker tapbacks", "m.associated_message_type = 2007", 1},
        {"tapback removals", "m.associated_message_type BETWEEN 3000 AND 3007", 2},
        {"stickers on messages", "m.associated_message_type = 1000", 2},
        {"part references", "m.associated_message_guid LIKE 'p:_/%'", 20},
        {"balloon references", "m.associated_message_guid LIKE 'bp:%'", 1},
        {"members added", "m.item_type = 1 AND m.group_action_type = 0 AND m.other_handle > 0", 1},
        {"members removed", "m.item_type = 1 AND m.group_action_type = 1 AND m.other_handle > 0", 1},
        {"renames", "m.item_type = 2 AND m.group_title <> ''", 1},
        {"names cleared", "m.item_type = 2 AND m.group_title IS NULL", 1},
        {"other group actions", "m.item_type = 3", 3},
        {"retracted", "m.date_retracted <> 0", 2},
        {"edited", "m.date_edited <> 0", 2},
        {"failed, from me", "m.error <> 0 AND m.is_from_me = 1", 2},
        {"scheduled, not sent", "m.schedule_type = 2 AND m.is_sent = 0 AND m.is_from_me = 1", 1},
        {"scheduled and sent", "m.schedule_type = 2 AND m.is_sent = 1", 1},
        {"invisible ink", "m.expressive_send_style_id = 'com.apple.MobileSMS.expressivesend.invisibleink'", 1},
        {"partly unsent", "m.message_summary_info IS NOT NULL", 1},
        {"poll votes", "m.associated_message_type = 4000 AND m.associated_message_guid LIKE 'bp:%' AND m.payload_data IS NOT NULL", 1},
        {"link balloons", "m.balloon_bundle_id = 'com.apple.messages.URLBalloonProvider' AND m.body LIKE 'https://%'", 2},
        {"other app balloons", "m.balloon_bundle_id IS NOT NULL AND m.balloon_bundle_id <> 'com.apple.messages.URLBalloonProvider'", 1},
        {"SMS messages", "m.service = 'SMS'", 20},
        {"line breaks", "m.body LIKE '%' || char(10) || '%'", 5},
        {"long paragraphs", "length(m.body) > 300", 2},
        {"skin-tone emoji", "m.body GLOB '*[\xF0\x9F\x8F\xBB\xF0\x9F\x8F\xBC\xF0\x9F\x8F\xBD\xF0\x9F\x8F\xBE\xF0\x9F\x8F\xBF]*'", 1},
        {"joined emoji", "instr(m.body, char(0x200D)) > 0", 1},
        {"other scripts", "m.body GLOB '*[\xD0\x90-\xD1\x8F]*' OR instr(m.body, char(0x3042)) > 0 OR m.body GLOB '*[\xE3\x81\x80-\xE3\x83\xBF]*'", 1},
        {"one-time codes", "m.body LIKE '%code%' AND m.body GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9]*'", 2},
        {"card numbers", "m.body LIKE '%card%' AND m.body GLOB '*[0-9][0-9][0-9][0-9]*'", 4},
        {"street addresses", "m.body LIKE '%, __ _____'", 1},
        {"e-mail addresses", "m.body LIKE '%@example.com%'", 1},
        {"Wi-Fi passwords", "m.body LIKE '%Password:%'", 1},
        {"IBANs", "m.body LIKE '%IBAN%' OR m.body GLOB '*DE[0-9][0-9] [0-9][0-9][0-9][0-9] *'", 1},
        {"quoted reactions as text",
         "m.associated_message_type = 0 AND m.body LIKE '% “%”' AND (m.body LIKE 'Loved%' OR m.body LIKE 'Liked%'"
         " OR m.body LIKE 'Disliked%' OR m.body LIKE 'Laughed at%' OR m.body LIKE 'Emphasized%' OR m.body LIKE 'Questioned%')",
         1},
        {"two attachments", "SELECT COUNT(*) FROM (SELECT message_id FROM message_attachment_join GROUP BY message_id HAVING COUNT(*) = 2)", 2},
        {"JPEG photos", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'image/jpeg' AND uti = 'public.jpeg'", 20},
        {"HEIC photos", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'image/heic' AND is_sticker = 0 AND emoji_image_short_description IS NULL", 2},
        {"videos", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'video/quicktime'", 2},
        {"voice messages", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'audio/x-m4a' AND uti = 'com.apple.coreaudio-format'", 2},
        {"PDFs", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'application/pdf'", 1},
        {"vCards", "SELECT COUNT(*) FROM attachment WHERE mime_type = 'text/vcard'", 1},
        {"stickers", "SELECT COUNT(*) FROM attachment WHERE is_sticker = 1", 2},
        {"genmoji", "SELECT COUNT(*) FROM attachment WHERE emoji_image_short_description <> ''", 1},
        {"attachments without a type", "SELECT COUNT(*) FROM attachment WHERE mime_type IS NULL", 1},
        {"note-to-self chat", "SELECT COUNT(*) FROM chat c JOIN chat_handle_join chj ON chj.chat_id = c.ROWID JOIN handle h ON h.ROWID = chj.handle_id WHERE c.style = 45 AND h.id = '+14155550100'", 1},
        {"named groups", "SELECT COUNT(*) FROM chat WHERE style = 43 AND display_name <> ''", 2},
        {"unnamed groups", "SELECT COUNT(*) FROM chat WHERE style = 43 AND (display_name IS NULL OR display_name = '')", 1},
        {"group links", "SELECT COUNT(*) FROM chat_lookup cl JOIN chat c ON c.ROWID = cl.chat WHERE c.style = 43", 6},
        {"a person on two services", "SELECT COUNT(*) FROM handle a JOIN handle b ON a.id = b.id AND a.service = 'iMessage' AND b.service = 'SMS'", 2},
        {"a person on two handles", "SELECT COUNT(*) FROM handle a JOIN handle b ON a.person_centric_id = b.person_centric_id AND a.ROWID < b.ROWID", 1},
    };
    for (const auto& kind : kinds) {
        const std::string where = kind.where;
        // A condition is wrapped into a count over shown_message, where m.body is the decoded
        // text. Questions about other tables come as whole queries and run as they are.
        const std::string sql = where.starts_with("SELECT") ? where : "SELECT COUNT(*) FROM shown_message m WHERE " + where;
        EXPECT_GE(db().integer(sql), kind.atLeast) << kind.what << ": " << sql;
    }
}

TEST_F(GeneratedHome, HandlesComeInManyForms)
{
    // GLOB must match the whole id, so patterns without a star also fix the length: +14155550123
    // fits the first one as 4, 15, 555, 0123. The forms are told apart by their punctuation, since
    // the same person's number may be stored in any of them.
    const std::pair<const char*, const char*> forms[] = {
        {"US, international", "+1[2-9][0-9][0-9]555[0-9][0-9][0-9][0-9]"},
        {"US, brackets", "([2-9][0-9][0-9]) 555-[0-9][0-9][0-9][0-9]"},
        {"US, dashes", "[2-9][0-9][0-9]-555-[0-9][0-9][0-9][0-9]"},
        {"UK, international", "+447700[0-9]*"},
        {"UK, spaced", "+44 7700 [0-9]*"},
        {"UK, national", "07700 [0-9]*"},
        {"Hungary, international", "+3630[0-9]*"},
        {"Hungary, spaced", "+36 30 [0-9][0-9][0-9] [0-9][0-9][0-9][0-9]"},
        {"e-mail", "*@*.*"},
    };
    for (const auto& [what, pattern] : forms)
        EXPECT_GT(db().integer(std::string("SELECT COUNT(*) FROM handle WHERE id GLOB '") + pattern + "'"), 0) << what;
}

TEST_F(GeneratedHome, RowsHangTogether)
{
    // Every message sits in exactly one chat, and every join row points at real rows.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message m WHERE (SELECT COUNT(*) FROM chat_message_join WHERE message_id = m.ROWID) <> 1"), 0);
    // The outer joins keep join rows whose handle or chat is gone, with NULL in place of its
    // ROWID. Like the other queries in this test, it counts rows that break a rule, so the answer
    // must be 0.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM chat_handle_join j LEFT JOIN handle h ON h.ROWID = j.handle_id LEFT JOIN chat c ON c.ROWID = j.chat_id WHERE h.ROWID IS NULL OR c.ROWID IS NULL"), 0);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message_attachment_join j LEFT JOIN attachment a ON a.ROWID = j.attachment_id WHERE a.ROWID IS NULL"), 0);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM chat c WHERE NOT EXISTS (SELECT 1 FROM chat_handle_join WHERE chat_id = c.ROWID)"), 0);
    // The test for > 0 passes over both 0 and NULL, that is, rows that refer to no handle.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message WHERE handle_id > 0 AND handle_id NOT IN (SELECT ROWID FROM handle)"), 0);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message WHERE other_handle > 0 AND other_handle NOT IN (SELECT ROWID FROM handle)"), 0);
    // The chat_message_join date repeats the message's own date.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM chat_message_join j JOIN message m ON m.ROWID = j.message_id WHERE j.message_date <> COALESCE(m.date, 0)"), 0);

    // Reactions point at a message of their own chat, never at another reaction.
    const char* targets =
        "SELECT COUNT(*) FROM message r JOIN chat_message_join rj ON rj.message_id = r.ROWID "
        "WHERE r.associated_message_type <> 0 AND NOT EXISTS ("
        "  SELECT 1 FROM message t JOIN chat_message_join tj ON tj.message_id = t.ROWID"
        "  WHERE tj.chat_id = rj.chat_id AND t.associated_message_type = 0"
        "    AND t.guid = substr(r.associated_message_guid, instr(r.associated_message_guid, ':') + 1 +"
        "        CASE WHEN r.associated_message_guid LIKE 'p:%' THEN instr(substr(r.associated_message_guid, 3), '/') ELSE 0 END))";
    // The target's guid is cut out of the reference. For p:0/ABC the colon is at position 2 and
    // the slash is second in "0/ABC", so the guid starts at 2 + 1 + 2 = 5. For bp:ABC the colon is
    // at 3 and nothing is added, so it starts at 4.
    EXPECT_EQ(db().integer(targets), 0);

    // Each attachment has its mark in the message text, in order and in number.
    const char* marks =
        "SELECT COUNT(*) FROM (SELECT m.ROWID, m.body, COUNT(j.attachment_id) n FROM shown_message m"
        " JOIN message_attachment_join j ON j.message_id = m.ROWID GROUP BY m.ROWID)"
        " WHERE body IS NULL OR length(body) - length(replace(body, char(0xFFFC), '')) <> n";
    // length() counts characters, so the difference after removing U+FFFC is the number of marks:
    // a body with two marks gets shorter by 2 and must have two attachments. A message that has
    // attachments but no body counts as a fault as well.
    EXPECT_EQ(db().integer(marks), 0);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message WHERE cache_has_attachments = 1 AND ROWID NOT IN (SELECT message_id FROM message_attachment_join)"), 0);

    // Group events name only group chats; left members are no longer joined.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id WHERE m.item_type IN (1, 2, 3) AND c.style <> 43"), 0);
    // Looks for a membership row that still links the removed person to the chat in which the
    // removal was recorded.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat_handle_join h ON h.chat_id = j.chat_id AND h.handle_id = m.other_handle WHERE m.item_type = 1 AND m.group_action_type = 1"), 0);

    // Guids are unique across messages.
    EXPECT_EQ(db().integer("SELECT COUNT(*) - COUNT(DISTINCT guid) FROM message"), 0);
}

TEST_F(GeneratedHome, ArchivedBodiesDecodeWithTheirMarksAndParts)
{
    // The attachments of each message, in the order of their marks.
    std::map<int64_t, std::vector<std::pair<std::string, std::string>>> attachments;  // guid, MIME type
    // Sorted by attachment ROWID within each message, since the lists are compared with the marks
    // position by position further down. COALESCE keeps the MIME type from being NULL, so it can
    // be dereferenced without a check.
    db().each("SELECT j.message_id, a.guid, COALESCE(a.mime_type, '') FROM message_attachment_join j"
              " JOIN attachment a ON a.ROWID = j.attachment_id ORDER BY j.message_id, a.ROWID",
              [&](sqlite3_stmt* row) {
                  attachments[sqlite3_column_int64(row, 0)].emplace_back(*test::textAt(row, 1), *test::textAt(row, 2));
              });

    int archives = 0, severalParts = 0, transcribed = 0, nonBmp = 0;
    // A failed ASSERT inside this lambda leaves just the call for the current row. The counters
    // are raised along the way and compared with minimums after the loop, so the checks cannot
    // pass merely because few rows were visited.
    db().each("SELECT ROWID, guid, text, attributedBody FROM message WHERE attributedBody IS NOT NULL", [&](sqlite3_stmt* row) {
        ++archives;
        const std::string guid = *test::textAt(row, 1);
        const auto text = test::textAt(row, 2);
        const auto blob = *test::blobAt(row, 3);
        const auto body = AttributedBody::parse(blob);
        ASSERT_TRUE(body) << guid;
        EXPECT_FALSE(body->text.empty()) << guid;
        EXPECT_EQ(AttributedBody::plainText(blob), body->text) << guid;  // the fast scan agrees
        // When a row has both columns, they must say the same.
        if (text) {
            EXPECT_EQ(toUtf8(body->text), *text) << guid;
        }
        // The body is UTF-16, where 0xD800 to 0xDBFF is the first half of a character outside the
        // basic plane, such as most emoji. The result is a bool, so a body adds 1 at most, however
        // many of them it holds.
        nonBmp += std::any_of(body->text.begin(), body->text.end(), [](char16_t c) { return c >= 0xD800 && c < 0xDC00; });

        // Every run must say which part of the message it belongs to. The set drops repeats, so
        // two runs of part 0 still count as one part.
        std::set<std::string> parts;
        for (const auto& run : body->runs) {
            ASSERT_TRUE(run.attributes.contains(AttributedBody::messagePartKey)) << guid;
            parts.insert(run.attributes.at(AttributedBody::messagePartKey));
        }
        severalParts += parts.size() > 1;

        // Each mark names its attachment as at_<part>_<guid>; an app message's mark names none.
        const auto marks = body->objects();
        // For a message without attachments this creates an empty list, which the next check
        // handles.
        const auto& files = attachments[sqlite3_column_int64(row, 0)];
        if (files.empty()) {
            for (const auto& mark : marks)
                EXPECT_FALSE(mark.contains(AttributedBody::fileTransferGuidKey)) << guid;
            return;
        }
        // Marks and files are paired by index below, so different lengths must end this row first.
        ASSERT_EQ(marks.size(), files.size()) << guid;
        for (size_t i = 0; i < marks.size(); ++i) {
            const auto& mark = marks[i];
            ASSERT_TRUE(mark.contains(AttributedBody::fileTransferGuidKey)) << guid;
            const std::string& transfer = mark.at(AttributedBody::fileTransferGuidKey);
            EXPECT_EQ(transfer, "at_" + mark.at(AttributedBody::messagePartKey) + "_" + files[i].first) << guid;
            // The reader's helper has to get back to the plain guid from the form with the at_
            // prefix and the part number.
            EXPECT_EQ(AttachmentInfo::bare(transfer), files[i].first) << guid;
            // A transcription may appear only on the mark of a voice message, and it must not be
            // empty.
            if (mark.contains(AttributedBody::audioTranscriptionKey)) {
                ++transcribed;
                EXPECT_EQ(files[i].second, "audio/x-m4a") << guid;
                EXPECT_FALSE(mark.at(AttributedBody::audioTranscriptionKey).empty()) << guid;
            }
        }
    });
    EXPECT_GT(archives, 1000);
    EXPECT_GE(severalParts, 5);
    EXPECT_GE(transcribed, 1);
    EXPECT_GE(nonBmp, 20);

    // Rows from the years of dates in seconds predate archived bodies.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM message WHERE date BETWEEN 1 AND 9223372036 AND attributedBody IS NOT NULL"), 0);
    // Of the newer rows with a body, most keep it only in the archive.
    const int64_t newer = db().integer("SELECT COUNT(*) FROM message WHERE date >= 1000000000000 AND (text IS NOT NULL OR attributedBody IS NOT NULL)");
    const int64_t archiveOnly = db().integer("SELECT COUNT(*) FROM message WHERE date >= 1000000000000 AND text IS NULL AND attributedBody IS NOT NULL");
    // Whole-number form of a share between 60 and 90 percent: with 3000 newer rows, archiveOnly
    // must be above 1800 and below 2700.
    EXPECT_GT(archiveOnly * 10, newer * 6);
    EXPECT_LT(archiveOnly * 10, newer * 9);
}

TEST_F(GeneratedHome, AppMessagesCarryPayloadsTheReaderUnderstands)
{
    const std::string linkBalloon = "com.apple.messages.URLBalloonProvider";
    // Filled by the first query and used by the second, so the polls must be collected before the
    // votes are checked.
    std::map<std::string, std::pair<int64_t, std::vector<uint8_t>>> polls;  // by guid: date, payload
    std::vector<std::string> tokens;
    int linkPreviews = 0;
    // Votes also carry a payload, but their associated type is 4000, so type 0 keeps them out of
    // this pass.
    db().each("SELECT guid, balloon_bundle_id, payload_data, date FROM message"
              " WHERE balloon_bundle_id IS NOT NULL AND associated_message_type = 0",
              [&](sqlite3_stmt* row) {
                  const std::string bundle = *test::textAt(row, 1);
                  const auto payload = test::blobAt(row, 2);
                  ASSERT_TRUE(payload) << bundle;
                  const auto token = AppMessage::token(bundle, std::span<const uint8_t>(*payload));
                  // Link previews get no token, as their text is already the address. For them it
                  // is enough that the payload begins with bplist00, the header of a binary
                  // property list.
                  if (bundle == linkBalloon) {
                      ++linkPreviews;
                      EXPECT_FALSE(token);
                      EXPECT_EQ(std::string(payload->begin(), payload->begin() + 8), "bplist00");
                      return;
                  }
                  ASSERT_TRUE(token) << bundle;
                  // The general wording would not show that the payload was understood; the token
                  // has to say more.
                  EXPECT_NE(*token, "[app message]") << bundle;
                  tokens.push_back(*token);
                  // Gives a result only for polls, so the map holds no other app messages.
                  if (AppMessage::poll(*payload))
                      polls[*test::textAt(row, 0)] = {sqlite3_column_int64(row, 3), *payload};
              });
    EXPECT_GE(linkPreviews, 2);
    // Compared by prefix, because what follows the bracket or colon depends on the generated
    // content.
    for (const std::string kind : {"[handwritten message]", "[Digital Touch]", "[Apple Pay: ", "[app: Photos (", "[poll: ",
                                   "[app: GamePigeon (", "[Check In: ", "[app: Music ("}) {
        EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) { return token.starts_with(kind); }))
            << "no " << kind;
    }

    // Each vote follows its poll and chooses one of the poll's options.
    int votes = 0;
    db().each("SELECT associated_message_guid, payload_data, date FROM message WHERE associated_message_type = 4000",
              [&](sqlite3_stmt* row) {
                  ++votes;
                  // Removes the leading "bp:", so bp:ABC becomes ABC, the guid under which the
                  // poll was stored.
                  const std::string target = test::textAt(row, 0)->substr(3);
                  ASSERT_TRUE(polls.contains(target)) << target;
                  const auto& [pollDate, pollPayload] = polls[target];
                  EXPECT_GT(sqlite3_column_int64(row, 2), pollDate);
                  // The options are copied out, since the parsed poll is a temporary that ends
                  // with this statement. It can be dereferenced because only payloads that parsed
                  // as polls were put into the map.
                  const auto options = AppMessage::poll(pollPayload)->options;
                  const auto chosen = AppMessage::votes(*test::blobAt(row, 1));
                  ASSERT_EQ(chosen.size(), 1u);
                  EXPECT_TRUE(std::any_of(options.begin(), options.end(),
                                          [&](const AppMessage::PollOption& option) { return option.id == chosen[0]; }));
              });
    EXPECT_GE(votes, 1);
}

TEST_F(GeneratedHome, ConversationsHaveTheirRealShape)
{
    // One chat dwarfs the others, as with a partner or a best friend.
    const int64_t largest = db().integer("SELECT MAX(n) FROM (SELECT COUNT(*) n FROM chat_message_join GROUP BY chat_id)");
    EXPECT_EQ(largest, summary_.largestChatMessages);
    // With about 4000 messages, the largest chat must hold more than 400 or so.
    EXPECT_GT(largest, summary_.messages / 10);

    // Note to self: a received copy of an outgoing message within a few seconds.
    const char* echoes =
        "SELECT COUNT(*) FROM shown_message o JOIN shown_message i ON i.body = o.body AND i.is_from_me = 0 AND o.is_from_me = 1"
        " AND i.handle_id = o.handle_id AND i.date - o.date BETWEEN 1 AND 5000000000"
        " JOIN handle h ON h.ROWID = o.handle_id WHERE h.id = '+14155550100'";
    // Pairs an outgoing message with an incoming one of the same text and handle that follows
    // within 5,000,000,000 nanoseconds, five seconds. The handle must be the owner's own number.
    EXPECT_GE(db().integer(echoes), 1);

    // A group that exists as two chats with one group id, sharing a link identifier.
    EXPECT_GE(db().integer("SELECT COUNT(*) FROM chat a JOIN chat b ON a.group_id = b.group_id AND a.ROWID < b.ROWID WHERE a.style = 43"), 1);
    // Comparing the chat ids with < counts a pair once and keeps a row from matching itself.
    EXPECT_GE(db().integer("SELECT COUNT(*) FROM chat_lookup a JOIN chat_lookup b ON a.identifier = b.identifier AND a.chat < b.chat"), 1);

    // Two group chats with the same members but different group ids.
    const auto rosters = db().rows(
        "SELECT c.group_id, group_concat(j.handle_id) FROM chat c JOIN (SELECT * FROM chat_handle_join ORDER BY handle_id) j"
        " ON j.chat_id = c.ROWID WHERE c.style = 43 GROUP BY c.ROWID");
    // Each row is the group id, a bar and the member list, so "G|3,7" is filed as G under "3,7".
    // The inner query sorts by handle so that equal rosters give equal strings.
    std::map<std::string, std::set<std::string>> groupIdsByRoster;
    for (const auto& row : rosters) {
        const auto bar = row.find('|');
        groupIdsByRoster[row.substr(bar + 1)].insert(row.substr(0, bar));
    }
    // The values are sets, so two chats that share both roster and group id count once. More than
    // one entry means the same people in truly different groups.
    EXPECT_TRUE(std::any_of(groupIdsByRoster.begin(), groupIdsByRoster.end(),
                            [](const auto& entry) { return entry.second.size() > 1; }));

    // A successor group: same name, one member more, started when the first one ended.
    const char* successor =
        "SELECT COUNT(*) FROM chat a JOIN chat b ON a.display_name = b.display_name AND a.ROWID < b.ROWID"
        " AND a.group_id <> b.group_id WHERE a.style = 43 AND b.style = 43"
        " AND (SELECT MIN(m.date) FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID WHERE j.chat_id = b.ROWID AND m.date > 0)"
        "   > (SELECT MAX(m.date) FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID WHERE j.chat_id = a.ROWID AND m.schedule_type = 0)";
    // The first message of the later chat must come after the last one of the earlier chat.
    // Scheduled messages are left out of that last date because they may lie ahead of the rest,
    // and dates of 0 or less are left out of the first date because they would place the start too
    // early.
    EXPECT_GE(db().integer(successor), 1);

    // The owner is never a member row; one-to-one chats have exactly one member.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM chat c WHERE c.style = 45 AND (SELECT COUNT(*) FROM chat_handle_join WHERE chat_id = c.ROWID) <> 1"), 0);
}

TEST_F(GeneratedHome, SensitiveNumbersAreValid)
{
    const auto texts = db().rows("SELECT body FROM shown_message WHERE associated_message_type = 0"
                                 " AND (body LIKE 'Here''s my card number%' OR body LIKE 'Card for the hotel%')");
    ASSERT_FALSE(texts.empty());
    for (const auto& text : texts) {
        // The number is the longest run of digits and single spaces.
        std::string best, run;
        // Goes one step past the end and reads a zero character there, so that a number at the
        // very end of the text is closed like any other.
        for (size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : '\0';
            // A space is accepted only directly after a digit. Two spaces in a row, or a space
            // before the first digit, therefore cannot be part of a number.
            if ((c >= '0' && c <= '9') || (c == ' ' && !run.empty() && run.back() != ' ')) {
                run += c;
            } else {
                // In "4111 1111 1111 1111 thanks" the run also takes the space after the last
                // digit, which has to go before the lengths are compared.
                while (!run.empty() && run.back() == ' ')
                    run.pop_back();
                // On equal length the earlier run stays.
                if (run.size() > best.size())
                    best = run;
                run.clear();
            }
        }
        EXPECT_TRUE(sample::passesLuhn(best)) << text;
    }
}

TEST_F(GeneratedHome, ContactsFileIsWellFormedVCard)
{
    const auto bytes = test::readFile(vcfPath());
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(text.ends_with("\r\n"));

    // The raw lines as they stand in the file, without their CRLF. The check above that the text
    // ends with CRLF guarantees that the last line is complete as well.
    std::vector<std::string> physical;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without CRLF";
        physical.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const auto& line : physical) {
        // size() counts bytes, which is how vCard measures its line length; the CRLF is not part
        // of the 75.
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_TRUE(test::lacksText(line, "\n"));
        EXPECT_TRUE(test::lacksText(line, "\r"));
    }
    // Unfold: a line starting with a space continues the one before.
    std::vector<std::string> logical;
    // Exactly one space is removed from a continuation, so a space that belongs to the value
    // itself survives. The first line cannot be a continuation.
    for (const auto& line : physical) {
        if (line.starts_with(' ')) {
            ASSERT_FALSE(logical.empty());
            logical.back() += line.substr(1);
        } else {
            logical.push_back(line);
        }
    }
    // Cards may not be nested, so the depth is only ever expected to be 0 or 1, and 0 again at the
    // end.
    int depth = 0, cards = 0, photos = 0, organizations = 0;
    std::set<std::string> seen;
    for (const auto& line : logical) {
        if (line == "BEGIN:VCARD") {
            EXPECT_EQ(depth, 0);
            ++depth;
            seen.clear();
            continue;
        }
        if (line == "END:VCARD") {
            EXPECT_EQ(depth, 1);
            --depth;
            ++cards;
            EXPECT_TRUE(seen.count("VERSION:3.0"));
            EXPECT_TRUE(seen.count("N"));
            EXPECT_TRUE(seen.count("FN"));
            continue;
        }
        EXPECT_EQ(depth, 1) << "content outside a card: " << line;
        // The property name ends at the first semicolon or colon, so "TEL;TYPE=CELL:+1" gives TEL.
        // The version is remembered as a whole line, because its value matters at the end of the
        // card.
        const std::string name = line.substr(0, line.find_first_of(";:"));
        seen.insert(line == "VERSION:3.0" ? line : name);
        if (name == "TEL" || name == "EMAIL") {
            EXPECT_TRUE(line.starts_with(name + ";TYPE=")) << line;
        }
        if (name == "ORG")
            ++organizations;
        if (name == "PHOTO") {
            ++photos;
            // The bytes FF D8 FF, with which a JPEG starts, are written /9j/ in base64.
            EXPECT_TRUE(line.starts_with("PHOTO;ENCODING=b;TYPE=JPEG:/9j/")) << "not a JPEG in base64: " << line.substr(0, 40);
            EXPECT_GT(line.size(), 75u);  // long enough to have been folded
        }
    }
    EXPECT_EQ(depth, 0);
    // The number of cards must agree with what the generator reported.
    EXPECT_EQ(cards, summary_.contacts);
    EXPECT_GT(photos, 0);
    EXPECT_GT(organizations, 0);

    // Most people are named, a few deliberately are not.
    const int64_t oneToOnePeople = db().integer("SELECT COUNT(DISTINCT handle_id) FROM chat_handle_join j JOIN chat c ON c.ROWID = j.chat_id WHERE c.style = 45");
    EXPECT_GT(cards, oneToOnePeople / 2);
    int unnamed = 0;
    // Phone numbers only, without the owner's. Taking just the iMessage handles keeps a person who
    // is on both services from being counted twice.
    for (const auto& row : db().rows("SELECT id FROM handle WHERE id NOT LIKE '%@%' AND id <> '+14155550100' AND service = 'iMessage'")) {
        std::string digits;
        for (char c : row)
            if (c >= '0' && c <= '9')
                digits += c;
        // The last six digits are the same in national and international form: 07700 900123 and
        // +447700900123 both end in 900123. This needs at least six digits in the id; with fewer,
        // the subtraction would wrap around and substr would throw.
        const std::string tail = digits.substr(digits.size() - 6);
        bool named = false;
        for (const auto& line : logical) {
            if (!line.starts_with("TEL"))
                continue;
            std::string cardDigits;
            for (char c : line)
                if (c >= '0' && c <= '9')
                    cardDigits += c;
            // Digits in the line's parameters do no harm, since only the end of the digit string
            // is compared.
            named = named || cardDigits.ends_with(tail);
        }
        unnamed += named ? 0 : 1;
    }
    EXPECT_GE(unnamed, 1);
}

TEST(VCardFolding, KeepsLinesWithinLimitAndCharactersWhole)
{
    struct Case {
        const char* what;
        std::string line;
    };
    // "NOTE:" has 5 octets, so 70 more make exactly 75 and 71 more make the first line that must
    // be folded. In the last two cases 74 octets come before the first multi-byte character, which
    // would therefore straddle the limit: the two octets of the letter are numbers 75 and 76.
    const Case cases[] = {
        {"short", "FN:Anna Berg"},
        {"exactly 75 octets", "NOTE:" + std::string(70, 'x')},
        {"76 octets", "NOTE:" + std::string(71, 'x')},
        {"long ASCII", "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(300, 'A')},
        {"two-octet letters across a fold", "FN:" + std::string(71, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"four-octet emoji across a fold", "NOTE:" + std::string(69, 'x') + "\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D"},
    };
    for (const auto& c : cases) {
        const std::string folded = sample::foldLine(c.line);
        ASSERT_TRUE(folded.ends_with("\r\n")) << c.what;
        std::string unfolded;
        size_t start = 0;
        bool first = true;
        // Undoes the folding piece by piece, so the result can be compared with the input. The
        // leading space of a continuation counts towards the 75 octets, which leaves 74 for
        // content.
        while (start < folded.size()) {
            const size_t end = folded.find("\r\n", start);
            const std::string piece = folded.substr(start, end - start);
            EXPECT_LE(piece.size(), 75u) << c.what;
            if (!first) {
                ASSERT_TRUE(piece.starts_with(' ')) << c.what;
                // A continuation never starts inside a UTF-8 sequence.
                ASSERT_GT(piece.size(), 1u);
                // Bytes inside a UTF-8 sequence have the top bits 10, so masking them with 0xC0
                // gives 0x80. A cut inside C3 A9 would put A9 first and be caught here.
                EXPECT_NE(static_cast<unsigned char>(piece[1]) & 0xC0, 0x80) << c.what;
            }
            unfolded += first ? piece : piece.substr(1);
            first = false;
            start = end + 2;
        }
        EXPECT_EQ(unfolded, c.line) << c.what;
    }
    // A line of exactly 75 octets must come back whole; folding begins at 76.
    EXPECT_TRUE(test::lacksText(sample::foldLine("NOTE:" + std::string(70, 'x')), "\r\n "));
}

TEST(SampleNumbers, LuhnAndIbanChecks)
{
    // Spaces are skipped. With the second digit from the right and every other one after it
    // doubled, the first number adds up to 8 + 14 + 8 = 30, a multiple of ten, while ending in 2
    // makes it 31. A lone 0 adds up to 0 but is refused all the same, and so is a letter.
    const std::pair<const char*, bool> luhn[] = {
        {"4111 1111 1111 1111", true}, {"4111 1111 1111 1112", false}, {"5555555555554444", true},
        {"3782 822463 10005", true},   {"0", false},                   {"12a4", false},
    };
    for (const auto& [number, valid] : luhn)
        EXPECT_EQ(sample::passesLuhn(number), valid) << number;

    // The seed is fixed, so a failure can be repeated with the same fifty numbers.
    sample::Rng rng(11);
    for (int i = 0; i < 50; ++i) {
        const std::string number = sample::luhnNumber(rng, "4", 16);
        EXPECT_EQ(number.size(), 16u);
        EXPECT_TRUE(number.starts_with("4"));
        EXPECT_TRUE(sample::passesLuhn(number)) << number;
    }
    // The published examples of ISO 13616.
    EXPECT_EQ(sample::iban("GB", "WEST12345698765432"), "GB82 WEST 1234 5698 7654 32");
    // The caller passes the country and the account part; the two check digits and the grouping by
    // four come from the function.
    EXPECT_EQ(sample::iban("DE", "370400440532013000"), "DE89 3704 0044 0532 0130 00");
}

// A seed gives the same texts whichever compiler built the generator: the draws that make
// up one text are taken in the order they are written, not in the order a compiler happens to
// evaluate the operands of one expression. Pinned by a digest (FNV-1a) of thousands of texts of
// every kind, which one generator build gave and every other must give.
TEST(SampleText, ASeedGivesTheSameTextsWithAnyCompiler)
{
    // One generator feeds all the loops, so a single draw more or less in any text changes
    // everything after it. The order of the loops and their counts are part of the expected digest
    // too.
    sample::Rng rng(7);
    std::string all;
    for (int i = 0; i < 3000; ++i)
        (all += sample::messageText(rng)) += '|';
    // The cast relies on the kinds being numbered from 0 without gaps.
    for (int kind = 0; kind < sample::sensitiveKindCount; ++kind)
        for (int i = 0; i < 30; ++i)
            (all += sample::sensitiveText(static_cast<sample::Sensitive>(kind), rng)) += '|';
    for (int i = 0; i < 30; ++i)
        (all += sample::linkUrl(rng)) += '|';
    // The arithmetic is unsigned and wraps at 64 bits, as FNV-1a requires. The cast matters
    // because char may be signed: without it, a byte such as 0xC3 would be widened with ones in
    // the upper bits and give another digest on those platforms.
    uint64_t digest = 0xcbf29ce484222325ull;
    for (const char c : all)
        digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    EXPECT_EQ(all.size(), 151337U);
    EXPECT_EQ(digest, 0x75762e38107f05e2ull);
}

TEST(Generator, SameSeedSameFileOtherSeedOtherFile)
{
    TempDir dir;
    // Reads the contents table by table instead of comparing file bytes. Sorting by the first two
    // columns gives the join tables a fixed order as well.
    const auto dump = [](const std::filesystem::path& path) {
        ReadOnlyDb db(path);
        std::vector<std::string> all;
        for (const char* table : {"handle", "chat", "chat_handle_join", "chat_lookup", "message", "chat_message_join",
                                  "attachment", "message_attachment_join"}) {
            auto rows = db.rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    };
    sample::GeneratorOptions options{.seed = 42, .people = 8, .groups = 3, .messages = 600};
    sample::generate(dir / "a.db", options, dir / "a.vcf");
    sample::generate(dir / "b.db", options, dir / "b.vcf");
    // Nothing but the seed differs from the first two files, so any difference comes from it.
    options.seed = 43;
    sample::generate(dir / "c.db", options);
    EXPECT_EQ(dump(dir / "a.db"), dump(dir / "b.db"));
    EXPECT_EQ(test::readFile(dir / "a.vcf"), test::readFile(dir / "b.vcf"));
    EXPECT_NE(dump(dir / "a.db"), dump(dir / "c.db"));
}

TEST(Generator, ArchivedBodiesHoldTheTextsOfATextOnlyFile)
{
    // Without archived bodies a seed gives the same file with every body in the text
    // column. Each archive must decode to exactly that text, and nothing else may differ.
    TempDir dir;
    sample::GeneratorOptions options{.seed = 5, .people = 8, .groups = 3, .messages = 1500};
    sample::generate(dir / "archived.db", options);
    options.archivedBodies = false;
    sample::generate(dir / "plain.db", options);
    ReadOnlyDb archived(dir / "archived.db");
    ReadOnlyDb plain(dir / "plain.db");

    std::string others;
    // Collects every message column except the two that are meant to differ, so a column added
    // later is compared without a change here. The same list serves both queries, which keeps
    // their results comparable.
    for (const auto& column : columnsOf(plain, "message"))
        if (column != "text" && column != "attributedBody")
            others += (others.empty() ? "" : ", ") + column;
    EXPECT_EQ(archived.rows("SELECT " + others + " FROM message ORDER BY ROWID"),
              plain.rows("SELECT " + others + " FROM message ORDER BY ROWID"));
    for (const char* table : {"attachment", "message_attachment_join", "chat_message_join"})
        EXPECT_EQ(archived.rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2"),
                  plain.rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2"))
            << table;
    EXPECT_EQ(plain.integer("SELECT COUNT(*) FROM message WHERE attributedBody IS NOT NULL"), 0);

    // Maps each guid to the plain file's text, as the reference for the rows of the archived file.
    // An empty value stands for a message without text.
    std::map<std::string, std::optional<std::string>> texts;
    plain.each("SELECT guid, text FROM message", [&](sqlite3_stmt* row) { texts[*test::textAt(row, 0)] = test::textAt(row, 1); });
    int archiveOnly = 0;
    archived.each("SELECT guid, text, attributedBody FROM message", [&](sqlite3_stmt* row) {
        const std::string guid = *test::textAt(row, 0);
        const auto text = test::textAt(row, 1);
        const auto archive = test::blobAt(row, 2);
        // Counts rows that can be read only through their archive. Without the minimum below, a
        // file that kept its texts in the column would pass as well.
        archiveOnly += !text && archive;
        EXPECT_EQ(shownText(text, archive), texts[guid]) << guid;
    });
    EXPECT_GT(archiveOnly, 300);
}

TEST(Generator, NeverOverwritesAndLeavesNothingBehindOnFailure)
{
    TempDir dir;
    sample::GeneratorOptions options;
    options.messages = 50;
    // Existing files with known content: the generator has to refuse them as targets and leave
    // their bytes as they are.
    test::writeFile(dir / "taken.db", std::string("mine"));
    test::writeFile(dir / "taken.vcf", std::string("mine too"));

    EXPECT_THROW(sample::generate(dir / "taken.db", options), std::runtime_error);
    EXPECT_EQ(test::readFile(dir / "taken.db"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));

    EXPECT_THROW(sample::generate(dir / "new.db", options, dir / "taken.vcf"), std::runtime_error);
    // Here the contacts file is the obstacle, and the database must not remain either. The last
    // case uses the name new.db again, so it too depends on nothing having been left.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.db"));
    // "mine too" has 8 bytes.
    EXPECT_EQ(test::readFile(dir / "taken.vcf").size(), 8u);

    // A contacts file that cannot be written removes the database made for it.
    EXPECT_THROW(sample::generate(dir / "new.db", options, dir / "no-such-folder" / "c.vcf"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.db"));
}

TEST(Generator, RejectsOptionsOutOfRange)
{
    struct Case {
        const char* what;
        sample::GeneratorOptions options;
        bool valid;
    };
    // The values are seed, people, groups and messages. Both sides of a limit are tried: 4 people
    // are accepted and 3 are not, 1001 are too many, and 0 is allowed for groups and messages
    // while negative numbers are not.
    const Case cases[] = {
        {"defaults", {}, true},
        {"no messages", {1, 40, 8, 0}, true},
        {"no groups", {1, 40, 0, 100}, true},
        {"fewest people", {1, 4, 2, 100}, true},
        {"too few people", {1, 3, 2, 100}, false},
        {"too many people", {1, 1001, 2, 100}, false},
        {"negative groups", {1, 40, -1, 100}, false},
        {"negative messages", {1, 40, 8, -5}, false},
    };
    for (const auto& c : cases) {
        if (c.valid)
            EXPECT_NO_THROW(sample::validate(c.options)) << c.what;
        else
            EXPECT_THROW(sample::validate(c.options), std::invalid_argument) << c.what;
    }
}

TEST(Generator, SmallAndEmptyHistoriesStillMakeAValidFile)
{
    TempDir dir;
    // Each pair is the number of messages, then the number of groups. It includes groups without
    // messages, messages without groups, and neither.
    const std::pair<int, int> shapes[] = {{0, 0}, {0, 3}, {30, 0}, {30, 1}, {200, 2}};
    int n = 0;
    for (const auto& [messages, groups] : shapes) {
        sample::GeneratorOptions options;
        options.people = 4;
        options.groups = groups;
        options.messages = messages;
        const auto path = dir / ("small-" + std::to_string(n++) + ".db");
        const auto summary = sample::generate(path, options);
        ReadOnlyDb db(path);
        EXPECT_EQ(db.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_EQ(summary.messages, db.integer("SELECT COUNT(*) FROM message"));
        // The requested number is a minimum: the generator may add rows of its own, and its
        // summary must count those too.
        EXPECT_GE(summary.messages, messages);
        // Up to three further group chats come on top of those asked for: 0 groups give 0 chats, 1
        // gives 2, 2 give 4 and 3 give 6.
        EXPECT_EQ(db.integer("SELECT COUNT(*) FROM chat WHERE style = 43"), groups + std::min(groups, 3));
    }
}

}  // namespace
