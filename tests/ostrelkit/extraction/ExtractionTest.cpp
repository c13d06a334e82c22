// Whole extractions over small fixture databases: classification, records and their
// notes, skipped rows, speakers, note-to-self echoes, polls, merged chats, cancellation,
// and real archived bodies and payloads.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"
#include "tools/sampledb/KeyedArchiveWriter.h"
#include "tools/sampledb/TypedStreamWriter.h"
#include "support/DatabaseDates.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stop_token>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;
using Flags = MessageRecord::Flags;
using Reason = SkippedMessage::Reason;

namespace {

using ostrel::test::base;
using ostrel::test::second;

// Builds small message databases on disk, runs whole extractions over them and compares the
// records, reactions and skipped rows with exact expected values. Most tests write rows through a
// Fixture in an inner scope, which ends before the file is opened for reading, then call this
// helper, which opens the database and runs the extractor inside one read. The chats to read are
// passed in separately from the extractor's own settings. The cancellation test opens the database
// itself, because it has to hook a row counter onto the connection before the extraction starts on
// it.
Extraction extract(const std::filesystem::path& path, const Extractor& extractor, const std::set<int64_t>& chats,
                   std::stop_token stop = {})
{
    ChatDatabase db(path);
    return db.read([&](SqliteConnection& c) { return extractor.extract(c, chats, stop); });
}

// Requests a stop when the message query gives its `stopAt`-th row (never for 0), and
// counts the rows it gives.
class StopAtRow {
public:
    // Registers this object's address as the trace context, so the object has to stay in place and
    // alive while statements run on the connection. SQLite keeps one trace callback per
    // connection, so this one replaces any set earlier.
    StopAtRow(SqliteConnection& connection, int64_t stopAt) : connection_(connection), stopAt_(stopAt)
    {
        sqlite3_trace_v2(connection_.handle(), SQLITE_TRACE_ROW, &StopAtRow::callback, this);
    }
    // An empty mask and a null callback switch tracing off. Without this the connection could go
    // on calling back with a pointer to a destroyed object.
    ~StopAtRow() { sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr); }
    // A copy would not be the object SQLite calls back, and its destructor would switch off the
    // trace of the original.
    StopAtRow(const StopAtRow&) = delete;
    StopAtRow& operator=(const StopAtRow&) = delete;

    // Its token is handed to the extraction. A test can also request the stop itself, before any
    // row is read.
    std::stop_source stop;
    int64_t rows = 0;

private:
    // Static because SQLite takes a plain function pointer; the object comes back through the
    // context argument. The event kind is ignored since only row events are registered, and for
    // those the third argument is the prepared statement.
    static int callback(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<StopAtRow*>(context);
        // sqlite3_sql can return null, so the result is checked before a string_view is built from
        // it.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // Row events arrive for any statement on the connection, so the message query is picked
        // out by a piece of its SQL. If the extractor's query is reworded, this piece must follow,
        // or the count stays 0 and no stop is requested. The increment comes after the text test,
        // so rows of other statements are not counted.
        if (sql && std::string_view(sql).find("SELECT m.ROWID rid, m.guid") != std::string_view::npos &&
            ++self->rows == self->stopAt_)
            self->stop.request_stop();
        return 0;
    }

    SqliteConnection& connection_;
    // Counted from 1. The counter is raised before it is compared, so 0 and negative values match
    // no row.
    int64_t stopAt_;
};

// Sends a stored date through the row's own conversion, so that expected values are read in the
// same way as extracted ones. The result is dereferenced unchecked: pass only values that give a
// date.
Date dateOf(int64_t stored)
{
    MessageRow row;
    row.rawDate = stored;
    return *row.knownDate();
}

// Keeps the order of the records, so comparing the result also checks the reading order.
std::vector<std::string> texts(const Extraction& extraction)
{
    std::vector<std::string> out;
    for (const auto& record : extraction.records)
        out.push_back(record.text);
    return out;
}

// Takes only the fields that the speaker tests vary and fixes the rest. The fixed chat ID does not
// choose what is read, since the tests pass the chats to extract themselves.
Conversation conversation(bool isGroup, std::set<int64_t> targets, std::vector<Participant> participants,
                          std::set<int64_t> ownerHandles, bool isNoteToSelf)
{
    return {.id = "chat:x",
            .displayName = "x",
            .chatIDs = {1},
            .targetHandles = std::move(targets),
            .lastMessageDate = Date{0},
            .primaryIdentifier = "x",
            .isGroup = isGroup,
            .participants = std::move(participants),
            .ownerHandles = std::move(ownerHandles),
            .isNoteToSelf = isNoteToSelf};
}

}  // namespace

// Twelve rows go in: four become records, six are skipped with a reason, one becomes a reaction,
// and the renamed row leaves no trace in either list.
TEST(Extraction, ClassificationDatesAndSkippedRows)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        // The guid is given by hand because the two associated rows further down refer to it.
        f.addMessage({.guid = "target", .text = "target", .date = base}, {chat});
        f.addMessage({.text = "no date", .date = std::nullopt}, {chat});
        // Small stored values are read as seconds and very large ones as nanoseconds. This one
        // lies between the two ranges and gives no date, so the row is skipped although it has
        // text.
        f.addMessage({.text = "undated band", .date = 500'000'000'000}, {chat});
        f.addMessage({.text = "fraction", .date = 1'500'000'000'600'000'000}, {chat});
        f.addMessage({.text = "", .date = base + 1 * second}, {chat});
        f.addMessage({.text = std::nullopt, .date = std::nullopt}, {chat});
        // An unknown item type with readable text is kept and gets a note. The next row has the
        // same type but a body that cannot be read, so nothing is left to show and it is skipped
        // as unknownType.
        f.addMessage({.text = "new kind", .date = base + 2 * second, .itemType = 7}, {chat});
        f.addMessage({.attributedBody = sample::Blob{1, 2, 3}, .date = base + 3 * second, .itemType = 7}, {chat});
        f.addMessage({.text = "renamed", .date = base + 4 * second, .itemType = 2}, {chat});
        // Has the same item type as the renamed row above, yet counts as a reaction, so the
        // association decides before the item type does. The "p:0/" prefix must be dropped for the
        // guid to match its target.
        f.addMessage({.date = base + 5 * second, .itemType = 2, .associatedMessageType = 2000,
                      .associatedMessageGuid = "p:0/target"},
                     {chat});
        f.addMessage({.date = base + 6 * second, .associatedMessageType = 5, .associatedMessageGuid = "target"},
                     {chat});
        // Stored in seconds, and written last. It still has to sort by its real date, between "new
        // kind" and "fraction".
        f.addMessage({.text = "seconds", .date = 700'000'010}, {chat});
    }
    // Must exist before the extraction runs, so that the lines logged during it are caught.
    Log::Capture capture;
    const Extraction e = extract(dir / "chat.db", Extractor{{7}, {}, {}, false}, {chat});

    EXPECT_EQ(texts(e), (std::vector<std::string>{"target", "new kind [unknown message type]", "seconds", "fraction"}));
    // The stored value is 1'500'000'000.6 seconds in nanoseconds. The fraction is cut off, not
    // rounded, or the result would end in 1.
    EXPECT_EQ(e.records[3].date, Date::fromReferenceSeconds(1'500'000'000));
    EXPECT_EQ(e.records[1].flags, Flags::unknownType);
    EXPECT_EQ(e.records[0].reactions, (std::vector<Reaction>{{"Them", "\u2764\uFE0F"}}));

    // Reading order: NULL dates first, the undated band as 0, then by date.
    const std::vector<SkippedMessage> expected{
        {std::nullopt, Reason::invalidDate},   // "no date"
        {std::nullopt, Reason::emptyBody},     // nothing and no date
        {std::nullopt, Reason::invalidDate},   // the undated band
        {dateOf(base + 1 * second), Reason::emptyBody},
        {dateOf(base + 3 * second), Reason::unknownType},
        {dateOf(base + 6 * second), Reason::unknownReaction},
    };
    // Compares the whole list, so both the order and the absence of further entries are checked.
    EXPECT_EQ(e.skipped, expected);
    // Only the unknown association type is logged. The rows with item type 7 and those without a
    // usable date add no line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message, "skipped a row with associated_message_type 5");
}

// Fixes which state wins when several apply: unsent hides a delivery failure, and a failure hides
// a pending schedule. On received messages the error and the schedule are ignored, while a
// retraction still counts.
TEST(Extraction, OwnerStateFlags)
{
    const struct {
        std::string name;
        bool fromMe;
        int64_t error, retracted, scheduleType;
        // An empty value stands for NULL in the column, which is treated like 0: the scheduled
        // message counts as not sent.
        std::optional<int64_t> isSent;
        std::string text;
        Flags flags;
    } cases[] = {
        {"failed", true, 1, 0, 0, 0, "m [not delivered]", Flags::notDelivered},
        {"failed and retracted", true, 1, 9, 0, 0, "[unsent a message]", Flags::unsent},
        {"scheduled, not sent", true, 0, 0, 2, 0, "m [scheduled, not sent]", Flags::scheduled},
        {"scheduled, is_sent NULL", true, 0, 0, 2, std::nullopt, "m [scheduled, not sent]", Flags::scheduled},
        {"scheduled and sent", true, 0, 0, 2, 1, "m", {}},
        {"other schedule kind", true, 0, 0, 1, 0, "m", {}},
        {"scheduled and failed", true, 1, 0, 2, 0, "m [not delivered]", Flags::notDelivered},
        {"received with an error", false, 1, 0, 2, 0, "m", {}},
        {"received and retracted", false, 0, 5, 0, 0, "[unsent a message]", Flags::unsent},
    };
    // A new database for each case keeps it to one message, so records[0] is the row under test.
    for (const auto& c : cases) {
        TempDir dir;
        int64_t chat = 0;
        {
            Fixture f(dir / "chat.db");
            chat = f.addChat({});
            // The effect style is set on each row to show that the flag for it survives whichever
            // note the text gets, even when the text is replaced because the message was unsent.
            const int64_t id = f.addMessage({.text = "m", .date = base, .isFromMe = c.fromMe, .handleId = 3,
                                             .dateRetracted = c.retracted, .error = c.error,
                                             .isSent = c.isSent.value_or(0), .scheduleType = c.scheduleType,
                                             .expressiveSendStyleId = "com.apple.MobileSMS.expressivesend.invisibleink"},
                                            {chat});
            // The insert above writes 0 for an empty isSent, so the NULL has to be put in
            // afterwards with SQL, while the fixture is still open.
            if (!c.isSent)
                f.exec("UPDATE message SET is_sent = NULL WHERE ROWID = " + std::to_string(id));
        }
        const Extraction e = extract(dir / "chat.db", Extractor{{3}, {}, {}, false}, {chat});
        // Ends the test on failure, because the lines below index the first record.
        ASSERT_EQ(e.records.size(), 1u) << c.name;
        EXPECT_EQ(e.records[0].text, c.text) << c.name;
        EXPECT_EQ(e.records[0].flags, c.flags) << c.name;
        EXPECT_FALSE(e.records[0].hadAttachment) << c.name;
        EXPECT_TRUE(e.records[0].isInvisibleInk) << c.name;
        EXPECT_EQ(e.records[0].speaker, c.fromMe ? "Me" : "Them") << c.name;
        // Handle 3 is the extractor's only target, so the received messages are the target's and
        // the owner's are not.
        EXPECT_EQ(e.records[0].isTarget, !c.fromMe) << c.name;
    }
}

TEST(Extraction, SpeakersInAGroup)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({.style = 43});
        // The stored dates rise by one from row to row, which fixes the order in which the
        // speakers are compared below. The service is NULL here only, to show that it stays empty
        // while the next row reports its own.
        f.addMessage({.text = "from ann", .date = base, .handleId = 4, .service = std::nullopt}, {chat});
        f.addMessage({.text = "ann's other handle", .date = base + 1, .handleId = 5}, {chat});
        f.addMessage({.text = "unlabelled", .date = base + 2, .handleId = 6}, {chat});
        f.addMessage({.text = "no handle", .date = base + 3, .handleId = 0}, {chat});
        f.addMessage({.text = "owner's handle, received", .date = base + 4, .handleId = 8}, {chat});
        f.addMessage({.text = "former member", .date = base + 5, .handleId = 9}, {chat});
    }
    // One person with two handles: 4 is the main one and 5 an additional one, and messages from
    // either must carry the same name.
    Participant ann = Participant::member({.handleID = 4, .identifier = "+1ann", .label = "Ann", .handleIDs = {5}});
    // Has no label, so the name has to come from the global map passed to forConversation.
    Participant unnamed = Participant::member({.handleID = 6, .identifier = "+1six"});
    Participant former
        = Participant::member({.handleID = 9, .identifier = "+1nine", .label = "Old Friend", .isFormer = true});
    // The map also names handle 4, but Ann's label in the conversation must win over it. Handle 8
    // belongs to the owner.
    const Extractor extractor = Extractor::forConversation(
        conversation(true, {4, 5, 6, 9}, {ann, unnamed, former}, {8}, false), {{6, "global six"}, {4, "global"}});
    // Four targets were passed in, but a group has no single other side, so none is kept.
    EXPECT_TRUE(extractor.targetHandles.empty());
    // Handle 6 is absent because its participant has no label. The owner's handle 8 and the former
    // member's handle 9 are included.
    EXPECT_EQ(extractor.rosterHandles, (std::set<int64_t>{4, 5, 8, 9}));

    const Extraction e = extract(dir / "chat.db", extractor, {chat});
    std::vector<std::string> speakers;
    for (const auto& r : e.records) {
        speakers.push_back(r.speaker);
        EXPECT_FALSE(r.isTarget);
    }
    // Handle 0 matches nobody and becomes "Unknown sender". Handle 8 gives "Me" although the row
    // is marked as received.
    EXPECT_EQ(speakers, (std::vector<std::string>{"Ann", "Ann", "global six", "Unknown sender", "Me", "Old Friend"}));
    EXPECT_EQ(e.records[0].service, std::nullopt);
    EXPECT_EQ(e.records[1].service, "iMessage");
}

// In a chat with oneself a sent message can come back as a received copy. A copy is dropped only
// if it has the same text and follows closely: 30 seconds is near enough, 61 seconds is not, and
// "diff!" does not match "diff".
TEST(Extraction, NoteToSelfEchoes)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        f.addMessage({.guid = "sent", .text = "note", .date = base, .isFromMe = true}, {chat});
        f.addMessage({.guid = "copy", .text = "note", .date = base + 30 * second}, {chat});
        f.addMessage({.text = "late", .date = base + 100 * second, .isFromMe = true}, {chat});
        f.addMessage({.text = "late", .date = base + 161 * second}, {chat});
        f.addMessage({.text = "diff", .date = base + 200 * second, .isFromMe = true}, {chat});
        f.addMessage({.text = "diff!", .date = base + 201 * second}, {chat});
        // Two equal notes and one received copy: the copy goes, but both sent notes stay, since
        // sent messages are not echoes of each other.
        f.addMessage({.text = "twice", .date = base + 300 * second, .isFromMe = true}, {chat});
        f.addMessage({.text = "twice", .date = base + 310 * second, .isFromMe = true}, {chat});
        f.addMessage({.text = "twice", .date = base + 320 * second}, {chat});
        // Points at the copy, which is dropped, so the reaction has to move to the sent message it
        // repeats. Otherwise it would be lost along with the copy.
        f.addMessage({.date = base + 400 * second, .isFromMe = true, .associatedMessageType = 2001,
                      .associatedMessageGuid = "p:0/copy"},
                     {chat});
    }
    const Extractor notes = Extractor::forConversation(conversation(false, {2}, {}, {}, true), {});
    ASSERT_TRUE(notes.isNoteToSelf);
    const Extraction e = extract(dir / "chat.db", notes, {chat});
    EXPECT_EQ(texts(e), (std::vector<std::string>{"note", "late", "late", "diff", "diff!", "twice", "twice"}));
    // The received rows that survive, the second "late" and "diff!", are also the owner's own
    // words, so they too are spoken by "Me" and not by a target.
    for (const auto& r : e.records) {
        EXPECT_EQ(r.speaker, "Me");
        EXPECT_FALSE(r.isTarget);
    }
    EXPECT_EQ(e.records[0].reactions, (std::vector<Reaction>{{"Me", "\U0001F44D"}}));
    const std::vector<SkippedMessage> echoes{{dateOf(base + 30 * second), Reason::echo},
                                             {dateOf(base + 320 * second), Reason::echo}};
    // Together with the two searches below, this size proves that the list holds exactly these
    // echoes, without fixing their order.
    EXPECT_EQ(e.skipped.size(), 2u);
    for (const auto& echo : echoes)
        EXPECT_NE(std::find(e.skipped.begin(), e.skipped.end(), echo), e.skipped.end());
}

TEST(Extraction, PollVotesBeforeAndAfterTheirPoll)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        // Carries only the chosen option's id. The name "Soup" is found solely in the poll's own
        // payload, so a vote can be spelled out only with the poll at hand.
        const auto vote = sample::KeyedArchiveWriter::pollPayload("", {}, {"o1"});
        // Dated one second before its poll, so it is read first and has to wait for a target that
        // has not been seen yet.
        f.addMessage({.date = base, .associatedMessageType = 4000, .associatedMessageGuid = "poll",
                      .balloonBundleId = "com.apple.messages.polls", .payloadData = vote},
                     {chat});
        f.addMessage({.guid = "poll", .date = base + second, .isFromMe = true,
                      .balloonBundleId = "com.apple.messages.polls",
                      .payloadData = sample::KeyedArchiveWriter::pollPayload("Lunch", {{"o1", "Soup"}, {"o2", "Salad"}})},
                     {chat});
        f.addMessage({.date = base + 2 * second, .isFromMe = true, .associatedMessageType = 4000,
                      .associatedMessageGuid = "poll", .balloonBundleId = "com.apple.messages.polls",
                      .payloadData = vote},
                     {chat});
    }
    const Extraction e = extract(dir / "chat.db", Extractor{{7}, {}, {}, false}, {chat});
    // The two votes must end up as reactions on the poll and not as records of their own.
    ASSERT_EQ(e.records.size(), 1u);
    EXPECT_EQ(e.records[0].text, "[poll: Lunch (Soup / Salad)]");
    // The vote read before its poll finds no options; the vote read after it does.
    EXPECT_EQ(e.records[0].reactions,
              (std::vector<Reaction>{{"Them", "voted"}, {"Me", "voted Soup"}}));
}

TEST(Extraction, MergedChatsReadEachMessageOnce)
{
    TempDir dir;
    int64_t chatA = 0, chatB = 0;
    {
        Fixture f(dir / "chat.db");
        chatA = f.addChat({});
        chatB = f.addChat({});
        // Joined to both chats, so a plain join over the two would return it twice. The same goes
        // for the reaction and the sticker below.
        const int64_t both = f.addMessage({.guid = "both", .text = "hi", .date = base}, {chatA, chatB});
        f.addAttachment(both, {.mimeType = "image/png"});
        f.addMessage({.date = base + second, .associatedMessageType = 2003, .associatedMessageGuid = "both"},
                     {chatA, chatB});
        f.addMessage({.date = base + 2 * second, .associatedMessageType = 1000, .associatedMessageGuid = "both"},
                     {chatA, chatB});
        f.addMessage({.text = "only b", .date = base + 3 * second}, {chatB});
    }
    const Extraction e = extract(dir / "chat.db", Extractor{{7}, {}, {}, false}, {chatA, chatB});
    // A second reading of the shared row would show up as another "hi" or as a second photo
    // placeholder.
    EXPECT_EQ(texts(e), (std::vector<std::string>{"hi [photo]", "only b"}));
    EXPECT_TRUE(e.records[0].hadAttachment);
    // The sticker is listed first although its row is dated a second later than the laughing
    // reaction, so this list does not simply follow the dates.
    EXPECT_EQ(e.records[0].reactions, (std::vector<Reaction>{{"Them", "sticker"}, {"Them", "\U0001F602"}}));

    // With no chats to read the result is an empty extraction, not the whole database.
    EXPECT_EQ(extract(dir / "chat.db", Extractor{{7}, {}, {}, false}, {}), Extraction{});
}

TEST(Extraction, StaleExtractionStops)
{
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        // One transaction around the 3000 inserts spares a commit to disk for each of them.
        f.begin();
        chat = f.addChat({});
        for (int i = 0; i < 3000; ++i)
            f.addMessage({.text = "m", .date = base + i}, {chat});
        f.commit();
    }
    // The stop is looked at once before the query, then every 256 rows. Rows are handed to
    // the builders a thousand at a time: a stop at row 2500 comes after two such batches.
    const struct {
        // With -1 the test requests the stop before the extraction starts, so no row is read. A
        // positive number is the row whose trace event requests it.
        int64_t stopAt;  // 0: never
        // The stop takes effect at the next multiple of 256: 300 is noticed at 512, and 2500 at
        // 2560. Row 512 is noticed at once, because its trace event comes before the extractor
        // receives the row.
        int64_t rowsRead;
        bool stops;
    } cases[] = {{-1, 0, true}, {1, 256, true}, {300, 512, true}, {512, 512, true}, {2500, 2560, true},
                 {0, 3000, false}};
    // Shared by the cases, so the complete read at the end also shows that five cancelled
    // extractions leave the database usable.
    ChatDatabase db(dir / "chat.db");
    for (const auto& c : cases) {
        SCOPED_TRACE("stop at row " + std::to_string(c.stopAt));
        db.read([&](SqliteConnection& connection) {
            // Created inside the read, where the connection is available, and destroyed before the
            // read returns it.
            StopAtRow stop(connection, c.stopAt);
            if (c.stopAt < 0)
                stop.stop.request_stop();
            const Extractor extractor{{7}, {}, {}, false};
            if (c.stops)
                EXPECT_THROW(extractor.extract(connection, {chat}, stop.stop.get_token()), ExtractionCancelled);
            else
                EXPECT_EQ(extractor.extract(connection, {chat}, stop.stop.get_token()).records.size(), 3000u);
            // The count is still there after the exception, because the counter lives outside the
            // extraction.
            EXPECT_EQ(stop.rows, c.rowsRead);
            return 0;
        });
    }
}

TEST(Extraction, RealBodyAndPayload)
{
    const auto samples = ostrel::test::samplesDir();
    // The sample files are optional, so a machine without them skips the test instead of failing
    // it.
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        chat = f.addChat({});
        // The row ID is kept because the three attachments have to be joined to this message.
        const int64_t multi = f.addMessage(
            {.attributedBody = ostrel::test::readFile(*samples / "streamtyped/MultiPart.typedstream"), .date = base},
            {chat});
        // The three marks name one file transfer in three parts; the bare forms all match,
        // so the marks claim the attachments in join order.
        f.addAttachment(multi, {.guid = "at_0_F0668F79-20C2-49C9-A87F-1B007ABB0CED", .mimeType = "image/heic"});
        f.addAttachment(multi, {.guid = "at_2_F0668F79-20C2-49C9-A87F-1B007ABB0CED", .mimeType = "video/quicktime"});
        f.addAttachment(multi, {.guid = "at_4_F0668F79-20C2-49C9-A87F-1B007ABB0CED", .mimeType = "application/pdf"});
        f.addMessage({.attributedBody = ostrel::test::readFile(*samples / "streamtyped/ExtraData.typedstream"),
                      .date = base + second},
                     {chat});
        // The text column holds nothing but an object mark. No attachment belongs to it, so the
        // mark must vanish and leave the app's placeholder alone, with its name and caption taken
        // from the payload.
        f.addMessage({.text = "\xEF\xBF\xBC",
                      .date = base + 2 * second,
                      .balloonBundleId = "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:"
                                         "com.gamerdelights.gamepigeon.ext.MessagesExtension",
                      .payloadData = ostrel::test::readFile(*samples / "payload/Game.plist")},
                     {chat});
    }
    const Extraction e = extract(dir / "chat.db", Extractor{{7}, {}, {}, false}, {chat});
    EXPECT_EQ(texts(e), (std::vector<std::string>{"[photo] test 1 [video] test 2 [pdf] test 3",
                                                  "This is parsing [message may be incomplete]",
                                                  "[app: GamePigeon (Dots & Boxes)]"}));
    // Some text was recovered from this body but possibly not all of it, so the flag has to agree
    // with the note in the text.
    EXPECT_EQ(e.records[1].flags, Flags::incomplete);
}

// Looks for broad failures on varied data instead of exact texts. The fixed seed is there to make
// a failure repeatable.
TEST(Extraction, EveryChatOfAGeneratedSample)
{
    TempDir dir;
    sample::generate(dir / "chat.db", {.seed = 3, .people = 6, .groups = 2, .messages = 600});
    ChatDatabase db(dir / "chat.db");
    db.preflight();
    std::vector<int64_t> chats;
    db.read([&](SqliteConnection& c) {
        // The IDs are collected first and each chat is then extracted in a read of its own, so no
        // extraction runs inside this row callback.
        c.forEachRow("SELECT ROWID FROM chat", {}, [&](const SqliteRow& row) { chats.push_back(row.integer("ROWID")); });
    });
    ASSERT_FALSE(chats.empty());
    size_t records = 0;
    for (const int64_t chat : chats) {
        // Uses a default extractor, with no targets or names, and no stop token. Each chat is read
        // alone, not merged with others.
        const Extraction e = db.read([&](SqliteConnection& c) { return Extractor{}.extract(c, {chat}); });
        for (const auto& record : e.records)
            EXPECT_FALSE(record.text.empty());
        records += e.records.size();
    }
    // A loose floor, half of the 600 messages asked for, since reactions and skipped rows produce
    // no record.
    EXPECT_GT(records, 300u);
}
