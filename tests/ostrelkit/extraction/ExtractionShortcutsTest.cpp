// The shortcuts of the extraction against the readings they stand in for, over generated
// samples: a row decoded in place against the copied row, the plain-text scan in UTF-8
// against its UTF-16 reading and against the full decode, the payload pre-check against
// the archive, and whole extractions against the row-by-row steps with the full guid index.

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/archives/AttributedBody.h"
#include "ostrelkit/base/Base64.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/base/Text.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"
#include "tools/sampledb/KeyedArchiveWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

auto fields(const MessageRow& r)
{
    return std::tie(r.rowid, r.guid, r.rawDate, r.isFromMe, r.handleID, r.service, r.text, r.attributedBody,
                    r.itemType, r.associatedType, r.associatedGUID, r.associatedEmoji, r.balloonBundleID,
                    r.isRetracted, r.payload, r.hasError, r.isSent, r.scheduleType, r.summaryInfo, r.effect);
}

std::vector<int64_t> chatIDs(SqliteConnection& c)
{
    std::vector<int64_t> chats;
    c.forEachRow("SELECT ROWID FROM chat ORDER BY ROWID", {},
                 [&](const SqliteRow& row) { chats.push_back(row.integer("ROWID")); });
    return chats;
}

// Calls `visit(statement)` on every row of the message statement over the given chats.
template <class Visit>
void forEachMessageRow(SqliteConnection& c, const std::vector<int64_t>& chats, Visit&& visit)
{
    const SchemaSnapshot schema = SchemaSnapshot::load(c, SchemaSnapshot::allTables());
    SqliteStatement statement =
        c.prepare(MessageRow::query(schema, chats.size()), std::vector<SqliteArgument>(chats.begin(), chats.end()));
    while (statement.step())
        visit(statement);
}

// A generated sample, made once for the tests of this file.
class GeneratedSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        sample::generate(*dir_ / "chat.db", {.seed = 5, .people = 8, .groups = 3, .messages = 4000});
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::filesystem::path path() { return *dir_ / "chat.db"; }

    // Every row of every chat, decoded as copied rows.
    static std::vector<MessageRow> rows()
    {
        ChatDatabase db(path());
        return db.read([](SqliteConnection& c) {
            std::vector<MessageRow> out;
            forEachMessageRow(c, chatIDs(c), [&](const SqliteStatement& s) { out.emplace_back(s.row()); });
            return out;
        });
    }

private:
    static TempDir* dir_;
};

TempDir* GeneratedSample::dir_ = nullptr;

// The extraction the row-by-row steps give: copied rows, every record's guid indexed.
Extraction stepByStep(SqliteConnection& c, const Extractor& extractor, const std::set<int64_t>& chatSet)
{
    const std::vector<int64_t> chats(chatSet.begin(), chatSet.end());
    const SchemaSnapshot schema = SchemaSnapshot::load(c, SchemaSnapshot::allTables());
    const Extractor::Attachments attachments = Extractor::loadAttachments(c, chats, schema);
    Extractor::ExtractionState state;
    std::set<int64_t> read;
    int64_t sequence = 0;
    forEachMessageRow(c, chats, [&](const SqliteStatement& s) {
        const MessageRow row(s.row());
        if (read.insert(row.rowid).second)
            extractor.classify(row, sequence++, attachments, state);
    });
    if (extractor.isNoteToSelf)
        Extractor::applyNoteToSelf(state);
    Extractor::attachReactions(state);
    return Extraction{std::move(state.records), std::move(state.skipped)};
}

}  // namespace

TEST_F(GeneratedSample, RowDecodedInPlaceEqualsTheCopiedRow)
{
    ChatDatabase db(path());
    size_t compared = 0;
    db.read([&](SqliteConnection& c) {
        MessageRow inPlace;  // reused, as the extraction reuses it
        forEachMessageRow(c, chatIDs(c), [&](const SqliteStatement& s) {
            const MessageRow copied(s.row());
            inPlace.assign(s);
            EXPECT_TRUE(fields(inPlace) == fields(copied)) << "row " << copied.rowid;
            ++compared;
        });
    });
    EXPECT_GT(compared, 3000u);
}

TEST(ExtractionShortcuts, RowDecodedInPlaceTakesUnusualValuesAsTheCopiedRowDoes)
{
    // Values of another storage class than a column's reading takes: the in-place decoder
    // must give the copied row's conversions, or fail with its error.
    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"date", "1.25"},                         // a fractional number where an integer is read
        {"date", "NULL"},
        {"is_from_me", "'yes'"},                  // text where a flag is read
        {"handle_id", "x'01'"},                   // a blob where an integer is read
        {"date_retracted", "0.5"},
        {"guid", "x'6869'"},                      // a blob where text is read
        {"expressive_send_style_id", "x''"},
        {"attributedBody", "'plain'"},            // text where a blob is read
        {"payload_data", "7"},                    // a number where a blob is read
        {"message_summary_info", "2.5"},
        {"attributedBody", "x''"},                // an empty blob
        {"balloon_bundle_id", "''"},              // empty text
        {"text", "x'00ff'"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        {
            Fixture f(dir / "chat.db");
            const int64_t chat = f.addChat({});
            f.addMessage({.text = "hi", .date = 700'000'000, .payloadData = sample::Blob{1, 2}}, {chat});
            f.exec(std::string("UPDATE message SET ") + c.column + " = " + c.value);
        }
        ChatDatabase db(dir / "chat.db");
        db.read([&](SqliteConnection& conn) {
            forEachMessageRow(conn, {1}, [&](const SqliteStatement& s) {
                std::optional<MessageRow> copied;
                std::string copiedError;
                try {
                    copied.emplace(s.row());
                } catch (const SqliteError& e) {
                    copiedError = e.what();
                }
                MessageRow inPlace;
                std::string inPlaceError;
                try {
                    inPlace.assign(s);
                } catch (const SqliteError& e) {
                    inPlaceError = e.what();
                }
                EXPECT_EQ(inPlaceError, copiedError) << c.column << " = " << c.value;
                if (copied && inPlaceError.empty()) {
                    EXPECT_TRUE(fields(inPlace) == fields(*copied)) << c.column << " = " << c.value;
                }
            });
        });
    }
}

TEST_F(GeneratedSample, PlainTextScanAgreesWithTheFullDecode)
{
    size_t plain = 0, marked = 0;
    for (const MessageRow& row : rows()) {
        if (!row.attributedBody)
            continue;
        const auto& blob = *row.attributedBody;
        const auto utf16 = AttributedBody::plainText(blob);
        const auto utf8 = AttributedBody::plainTextUtf8(blob);
        ASSERT_EQ(utf8.has_value(), utf16.has_value()) << "row " << row.rowid;
        if (!utf8)
            continue;
        EXPECT_EQ(*utf8, toUtf8(*utf16)) << "row " << row.rowid;
        if (utf8->empty())
            continue;
        if (Extractor::hasObjectMark(*utf8)) {
            ++marked;
            continue;
        }
        // Where the extraction stops at the scan, the full decode has the same text and
        // no object whose attributes the rendering would use.
        const auto body = AttributedBody::parse(blob);
        ASSERT_TRUE(body.has_value()) << "row " << row.rowid;
        EXPECT_EQ(toUtf8(body->text), *utf8) << "row " << row.rowid;
        EXPECT_TRUE(body->objects().empty()) << "row " << row.rowid;
        ++plain;
    }
    EXPECT_GT(plain, 1000u);
    EXPECT_GT(marked, 20u);
}

TEST_F(GeneratedSample, EveryDataUrlOfAPayloadShowsInItsBytes)
{
    // AppMessage reads no archive of a binary list whose bytes lack "data:,"; every
    // payload whose archive holds a data URL must therefore show it in its bytes.
    size_t payloads = 0, dataUrls = 0;
    for (const MessageRow& row : rows()) {
        if (!row.payload)
            continue;
        ++payloads;
        const auto root = AppMessage::fields(*row.payload);
        if (!root)
            continue;
        const auto url = root->find("URL");
        if (url == root->end() || !url->second.text.starts_with("data:,"))
            continue;
        ++dataUrls;
        const std::string_view bytes(reinterpret_cast<const char*>(row.payload->data()), row.payload->size());
        EXPECT_TRUE(test::hasText(bytes, "data:,")) << "row " << row.rowid;
        EXPECT_TRUE(AppMessage::poll(*row.payload).has_value()) << "row " << row.rowid;
    }
    EXPECT_GT(payloads, 50u);
    EXPECT_GT(dataUrls, 0u);
}

TEST(ExtractionShortcuts, PollsAreReadWhateverFormTheirUrlTakes)
{
    const std::string json = R"({"version":1,"item":{"title":"Lunch","orderedPollOptions":[)"
                             R"({"optionIdentifier":"a","text":"Pizza"},{"optionIdentifier":"b","text":"Tacos"}]}})";
    const std::string encoded = Base64::encode(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto payload = [&](const std::function<sample::KeyedArchiveWriter::Uid(sample::KeyedArchiveWriter&)>& url,
                             bool xml) {
        sample::KeyedArchiveWriter writer;
        const auto key = writer.string("URL");
        const auto value = url(writer);
        return writer.finish(writer.dictionary({{key, value}}, true), xml);
    };
    const struct {
        const char* name;
        sample::Blob payload;
    } cases[] = {
        {"ASCII string", payload([&](auto& w) { return w.url("data:," + encoded + "?version=1"); }, false)},
        // A character beyond ASCII makes the list store the whole string as UTF-16.
        {"UTF-16 string", payload([&](auto& w) { return w.url("data:," + encoded + "?v=\xC3\xA9"); }, false)},
        {"relative to a base",
         payload([&](auto& w) { return w.url("?v=\xC3\xA9", w.url("data:," + encoded)); }, false)},
        {"XML list", payload([&](auto& w) { return w.url("data:," + encoded + "?version=1"); }, true)},
    };
    for (const auto& c : cases) {
        const auto poll = AppMessage::poll(c.payload);
        ASSERT_TRUE(poll.has_value()) << c.name;
        EXPECT_EQ(poll->title, "Lunch") << c.name;
        EXPECT_EQ(poll->options, (std::vector<AppMessage::PollOption>{{"a", "Pizza"}, {"b", "Tacos"}})) << c.name;
    }
}

TEST_F(GeneratedSample, ExtractionEqualsTheRowByRowSteps)
{
    ChatDatabase db(path());
    db.read([&](SqliteConnection& c) {
        const std::vector<int64_t> chats = chatIDs(c);
        std::vector<std::set<int64_t>> chatSets;
        for (const int64_t chat : chats)
            chatSets.push_back({chat});
        chatSets.emplace_back(chats.begin(), chats.end());  // messages shared by chats come once
        const std::vector<Extractor> extractors{
            Extractor{},
            Extractor{{1, 2}, {}, {}, false},
            Extractor{{}, {{1, "Ann"}, {2, "Bo"}, {3, "Cy"}}, {1, 2, 3}, false},
            Extractor{{}, {}, {}, true},
        };
        size_t reactions = 0;
        size_t largest = 0;
        for (const auto& chatSet : chatSets) {
            for (size_t i = 0; i < extractors.size(); ++i) {
                const Extraction expected = stepByStep(c, extractors[i], chatSet);
                const Extraction actual = extractors[i].extract(c, chatSet);
                largest = std::max(largest, expected.records.size());
                ASSERT_EQ(actual.records.size(), expected.records.size()) << "extractor " << i;
                for (size_t r = 0; r < expected.records.size(); ++r)
                    EXPECT_EQ(actual.records[r], expected.records[r]) << "extractor " << i << ", record " << r;
                EXPECT_EQ(actual.skipped, expected.skipped) << "extractor " << i;
                for (const auto& record : expected.records)
                    reactions += record.reactions.size();
            }
        }
        EXPECT_GT(reactions, 100u);
        // Rows are built a thousand at a time beside the reading of the next ones: the
        // extraction of every chat spans several such batches and a partial last one.
        EXPECT_GT(largest, 3000u);
    });
}

TEST_F(GeneratedSample, ExtractionOrdersRowsAsTheOrderedStatementDoesWhateverTheirDates)
{
    // The extraction reads the rows unordered and orders them itself. The stored dates are
    // rewritten so that order by date is far from order by row id and from the order of
    // any index: many equal dates across interleaved chats, falling dates, every band of
    // stored date, and dates whose sortable form SQLite holds as a real number.
    const struct {
        const char* name;
        const char* dates;
    } cases[] = {
        {"thirteen dates shared by every chat", "700000000000000000 + (ROWID * 7919 % 13) * 1000000000"},
        {"dates falling as row ids rise", "800000000000000000 - ROWID * 1000000000"},
        // Nearly in order, as stored dates usually are: each chat one run, a row now and
        // then (or two together) far above or below its neighbours, a few undated.
        {"single rows out of place among rising dates",
         "CASE WHEN ROWID % 83 = 0 THEN NULL ELSE 700000000000000000 + ROWID * 1000000000 + CASE"
         " WHEN ROWID % 97 IN (0, 1) THEN 500000000000000000 WHEN ROWID % 89 = 0 THEN -600000000000000000"
         " WHEN ROWID % 61 = 0 THEN -1500000000 WHEN ROWID % 53 IN (0, 1) THEN -900000000000 ELSE 0 END END"},
        {"rising dates shared by a hundred rows at a time", "700000000000000000 + ROWID / 100 * 1000000000"},
        {"every band of stored date",
         "CASE ROWID % 7 WHEN 0 THEN NULL WHEN 1 THEN 500000000000 + ROWID WHEN 2 THEN 700000000 - ROWID"
         " WHEN 3 THEN 0 WHEN 4 THEN -ROWID WHEN 5 THEN 9223372036 ELSE 700000000000000000 + ROWID % 5 END"},
        // Seconds before about 1709 overflow when scaled to nanoseconds, and SQLite holds
        // the product as a real number. Such dates are invalid, so only the rows that need
        // no date show their order: the reactions, netted in reading order.
        {"reactions whose sortable dates are real numbers",
         "CASE WHEN associated_message_type >= 1000 THEN -20000000000 - ROWID * 7919 % 1000"
         " ELSE 700000000 + ROWID % 11 END"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::copy_file(path(), dir / "chat.db");
        {
            sqlite3* handle = nullptr;
            ASSERT_EQ(sqlite3_open((dir / "chat.db").c_str(), &handle), SQLITE_OK);
            const std::string sql = std::string("UPDATE message SET date = ") + c.dates;
            EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << c.name;
            sqlite3_close(handle);
        }
        ChatDatabase db(dir / "chat.db");
        db.read([&](SqliteConnection& conn) {
            const std::vector<int64_t> chats = chatIDs(conn);
            const Extractor group{{}, {{1, "Ann"}, {2, "Bo"}, {3, "Cy"}}, {1, 2, 3}, false};
            // Every chat at once (their rows interleave) with each kind of extractor, and
            // each chat alone.
            std::vector<std::pair<std::set<int64_t>, Extractor>> reads{
                {{chats.begin(), chats.end()}, group},
                {{chats.begin(), chats.end()}, Extractor{{1, 2}, {}, {}, false}},
                {{chats.begin(), chats.end()}, Extractor{{}, {}, {}, true}},
            };
            for (const int64_t chat : chats)
                reads.push_back({{chat}, group});
            size_t reactions = 0;
            for (const auto& [chatSet, extractor] : reads) {
                const Extraction expected = stepByStep(conn, extractor, chatSet);
                const Extraction actual = extractor.extract(conn, chatSet);
                ASSERT_EQ(actual.records.size(), expected.records.size()) << c.name << ", " << chatSet.size() << " chats";
                for (size_t r = 0; r < expected.records.size(); ++r)
                    ASSERT_EQ(actual.records[r], expected.records[r])
                        << c.name << ", " << chatSet.size() << " chats, record " << r;
                EXPECT_EQ(actual.skipped, expected.skipped) << c.name << ", " << chatSet.size() << " chats";
                for (const auto& record : expected.records)
                    reactions += record.reactions.size();
            }
            // Reactions are netted in reading order: the comparison covers that order too.
            EXPECT_GT(reactions, 100u) << c.name;
        });
    }
}

TEST(ExtractionShortcuts, WordAtATimeScansFindEveryByteAtEveryPosition)
{
    // The scans skip eight bytes at a time; whatever they look for must be found wherever
    // it falls in a word, at a word's edge, or in the bytes after the last whole word.
    const struct {
        const char* name;
        std::string insert;
        bool needsLineBreaks;
        bool validUtf8;
    } cases[] = {
        {"nothing", "", false, true},
        {"tab", "\t", false, true},
        {"line feed", "\n", false, true},
        {"carriage return", "\r", true, true},
        {"other control character", "\x01", true, true},
        {"unit separator", "\x1F", true, true},
        {"delete", "\x7F", false, true},
        {"next line", "\xC2\x85", true, true},
        {"no-break space", "\xC2\xA0", true, true},
        {"line separator", "\xE2\x80\xA8", true, true},
        {"e acute", "\xC3\xA9", false, true},
        {"emoji", "\xF0\x9F\x98\x80", false, true},
        {"lone continuation byte", "\x80", false, false},
        {"truncated sequence", "\xE2\x80", true, false},
        {"surrogate", "\xED\xA0\x80", false, false},
    };
    for (const auto& c : cases) {
        for (size_t length : {0u, 7u, 8u, 9u, 16u, 23u, 40u}) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, c.insert);
                EXPECT_EQ(Extractor::needsLineBreakNormalization(text), c.needsLineBreaks)
                    << c.name << " at " << at << " of " << length;
                EXPECT_EQ(isValidUtf8(text), c.validUtf8) << c.name << " at " << at << " of " << length;
            }
        }
    }
}

TEST(ExtractionShortcuts, MergedChatsReadEachMessageOnceWhateverItsRowID)
{
    // Row ids are sets of small positive numbers in the common case; these are not, and a
    // message in both chats must still come once, with its attachment.
    const int64_t rowIDs[] = {-9'000'000'000'000'000'000, -5, 0, 1, 63, 64, 4095, (int64_t{1} << 27) - 1,
                              int64_t{1} << 27, (int64_t{1} << 27) + 64, int64_t{1} << 40, 9'000'000'000'000'000'000};
    TempDir dir;
    int64_t chatA = 0, chatB = 0;
    {
        Fixture f(dir / "chat.db");
        chatA = f.addChat({});
        chatB = f.addChat({});
        f.begin();
        for (size_t i = 0; i < std::size(rowIDs); ++i) {
            const int64_t id = f.addMessage({.guid = "m" + std::to_string(i), .text = "text " + std::to_string(i),
                                             .date = 700'000'000 + static_cast<int64_t>(i)},
                                            {chatA, chatB});
            f.addAttachment(id, {.mimeType = "image/png"});
            // Far out of the way first, so that no new id meets an old one.
            for (const int64_t to : {id + 5'000'000'000'000'000'000, rowIDs[i]}) {
                const std::string from = std::to_string(to == rowIDs[i] ? id + 5'000'000'000'000'000'000 : id);
                f.exec("UPDATE message SET ROWID = " + std::to_string(to) + " WHERE ROWID = " + from);
                f.exec("UPDATE chat_message_join SET message_id = " + std::to_string(to) + " WHERE message_id = " + from);
                f.exec("UPDATE message_attachment_join SET message_id = " + std::to_string(to) +
                       " WHERE message_id = " + from);
            }
        }
        f.commit();
    }
    ChatDatabase db(dir / "chat.db");
    db.read([&](SqliteConnection& c) {
        const Extractor extractor{{7}, {}, {}, false};
        const Extraction e = extractor.extract(c, {chatA, chatB});
        ASSERT_EQ(e.records.size(), std::size(rowIDs));
        for (size_t i = 0; i < e.records.size(); ++i)
            EXPECT_EQ(e.records[i].text, "text " + std::to_string(i) + " [photo]");
        EXPECT_EQ(e, stepByStep(c, extractor, {chatA, chatB}));
    });
}
