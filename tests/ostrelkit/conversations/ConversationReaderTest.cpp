// The conversation reader: records, events and skipped rows of one conversation in one
// read, events only for groups that ask for them, and cancellation before, during and
// after the read.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/conversations/ExtractToken.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"
#include "support/DatabaseDates.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

using ostrel::test::base;
using ostrel::test::second;

// Builds a conversation by hand, so a test picks the chat row ids, target handles and group flag
// itself. The other fields get the same filler values every time.
Conversation conversation(bool isGroup, std::set<int64_t> chats, std::set<int64_t> targets,
                          std::vector<Participant> participants = {})
{
    return {.id = "chat:x",
            .displayName = "x",
            .chatIDs = std::move(chats),
            .targetHandles = std::move(targets),
            .lastMessageDate = Date{0},
            .primaryIdentifier = "x",
            .isGroup = isGroup,
            .participants = std::move(participants)};
}

// Watches the statements and rows of one open database through SQLite's trace hook;
// `onStatement` sees each statement's text as it starts.
class Trace {
public:
    // Registers this object's raw address as the hook's context, so the Trace has to stay in place
    // while the hook is set, and `db` has to outlive it because the destructor uses the database
    // again.
    explicit Trace(ChatDatabase& db) : db_(db)
    {
        db_.read([this](SqliteConnection& c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &Trace::callback, this);
            return 0;
        });
    }
    ~Trace()
    {
        // An empty mask with a null callback removes the hook. Without this step the connection
        // would keep a pointer to a destroyed Trace, and its next statement would call into it.
        db_.read([](SqliteConnection& c) {
            sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
            return 0;
        });
    }

    std::function<void(std::string_view sql)> onStatement;
    std::vector<std::string> statements;
    // Counts rows of all statements since the trace began, not of one query.
    int64_t rows = 0;

    // Matches part of a statement's text. Statements are recorded as they start, so one that was
    // cancelled before it finished still counts as run.
    bool ran(std::string_view fragment) const
    {
        for (const std::string& sql : statements)
            if (sql.find(fragment) != std::string::npos)
                return true;
        return false;
    }

private:
    // Static because SQLite takes a plain function pointer; `context` is the `this` handed over at
    // registration.
    static int callback(unsigned type, void* context, void* statement, void*)
    {
        auto* self = static_cast<Trace*>(context);
        if (type == SQLITE_TRACE_ROW) {
            ++self->rows;
        } else if (type == SQLITE_TRACE_STMT) {
            // This is the prepared text with its placeholders unexpanded, so fragments match
            // whatever values are bound. The null check below matters because a std::string cannot
            // be built from a null pointer.
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            self->statements.emplace_back(sql ? sql : "");
            // Runs after the statement is stored, so `ran` already finds it inside the callback.
            // The view points into the vector and may dangle once the next statement is added, so
            // a callback should not keep it.
            if (self->onStatement)
                self->onStatement(self->statements.back());
        }
        return 0;
    }

    ChatDatabase& db_;
};

// Fragments that identify two of the reader's queries by their SQL text. If that SQL is reworded,
// these must follow: a stale `eventQuery` would let the EXPECT_FALSE checks pass without testing
// anything, though the cancellation test's EXPECT_TRUE would then fail.
constexpr std::string_view eventQuery = "m.group_action_type gat";
constexpr std::string_view messageQuery = "SELECT m.ROWID rid, m.guid";

// Both row ids stay 0 until `makeHome` fills them in.
struct Home {
    TempDir dir;
    int64_t group = 0;
    int64_t oneToOne = 0;
    std::filesystem::path path() const { return dir / "chat.db"; }
};

// A group with a message, an event and an empty row, and a one-to-one chat of `rows`
// messages.
void makeHome(Home& home, int rows = 3)
{
    // The fixture is local to this function, so it is destroyed before a test opens the same file
    // through ChatDatabase.
    Fixture f(home.path());
    // The first handle in a new database; the tests refer to it by the literal row id 1.
    const int64_t ann = f.addHandle({.id = "+14155550123"});
    home.group = f.addChat({.style = 43}, {ann});
    home.oneToOne = f.addChat({}, {ann});
    // The three group rows lie one second apart, so the tests can tell by its date which row ended
    // up as record, event or skipped message.
    f.addMessage({.text = "hello all", .date = base, .handleId = ann}, {home.group});
    f.addMessage({.date = base + second, .isFromMe = true, .itemType = 1, .otherHandle = ann}, {home.group});
    f.addMessage({.text = "", .date = base + 2 * second, .handleId = ann}, {home.group});
    // Groups the loop's inserts into one transaction, which matters for the home with 2000 rows,
    // since SQLite otherwise commits each insert separately.
    f.begin();
    for (int i = 0; i < rows; ++i)
        f.addMessage({.text = "message " + std::to_string(i), .date = base + i * second, .handleId = ann},
                     {home.oneToOne});
    f.commit();
}

}  // namespace

TEST(ConversationReader, GroupReadsRecordsEventsAndSkippedRows)
{
    Home home;
    makeHome(home);
    ChatDatabase db(home.path());
    // The reader knows handle 1 as "Ann Lee" while the participant below is labelled "Ann". The
    // expected speaker and event text both say "Ann", so the participant's label takes precedence.
    const ConversationReader reader{db, {{1, "Ann Lee"}}};
    const Participant ann
        = Participant::member({.handleID = 1, .identifier = "+14155550123", .label = "Ann", .handleIDs = {1}});
    const Conversation group = conversation(true, {home.group}, {1}, {ann});

    const ConversationReader::Read read = reader.read(group, true);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].speaker, "Ann");
    EXPECT_EQ(read.records[0].text, "hello all");
    const std::vector<Transcript::SystemEvent> events = {{Date::fromReferenceSeconds(700'000'001), "Me added Ann"}};
    EXPECT_EQ(read.events, events);
    const std::vector<SkippedMessage> skipped = {
        {Date::fromReferenceSeconds(700'000'002), SkippedMessage::Reason::emptyBody}};
    EXPECT_EQ(read.skipped, skipped);

    // Created after the first read, so it sees the second read's statements alone. The last check
    // then shows that passing false avoids the event query itself rather than dropping its result.
    Trace trace(db);
    const ConversationReader::Read withoutEvents = reader.read(group, false);
    EXPECT_TRUE(withoutEvents.events.empty());
    EXPECT_EQ(withoutEvents.records, read.records);
    EXPECT_FALSE(trace.ran(eventQuery));
}

TEST(ConversationReader, OneToOneNeverAsksForEvents)
{
    Home home;
    makeHome(home);
    ChatDatabase db(home.path());
    Trace trace(db);
    // Passes true for events, yet the conversation is no group, so the flag alone is not enough to
    // run the event query. With neither names nor participants given, the speaker becomes "Them".
    const ConversationReader::Read read =
        ConversationReader{db, {}}.read(conversation(false, {home.oneToOne}, {1}), true);
    EXPECT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[0].speaker, "Them");
    EXPECT_TRUE(read.events.empty());
    // Proves that the trace really watched this read; otherwise the missing event query below
    // would mean nothing.
    EXPECT_TRUE(trace.ran(messageQuery));
    EXPECT_FALSE(trace.ran(eventQuery));
}

TEST(ConversationReader, CancelledTokenStopsTheRead)
{
    Home home;
    makeHome(home, 2000);
    ChatDatabase db(home.path());
    const ConversationReader reader{db, {}};
    const Conversation group = conversation(true, {home.group}, {1});
    const Conversation big = conversation(false, {home.oneToOne}, {1});

    {
        SCOPED_TRACE("cancelled before the call: no query runs");
        ExtractToken token;
        token.cancel();
        // A second cancel must be harmless.
        token.cancel();
        Trace trace(db);
        EXPECT_THROW(reader.read(big, true, &token), ExtractionCancelled);
        // Statements that open or close a transaction are tolerated, but nothing that reads data
        // is.
        for (const std::string& sql : trace.statements)
            EXPECT_TRUE(test::hasText(sql, "TRANSACTION"));
        // Cancelling is permanent: the read that threw has not reset the token.
        EXPECT_THROW(token.check(), ExtractionCancelled);
        EXPECT_TRUE(token.isCancelled());
    }
    {
        SCOPED_TRACE("cancelled as the message rows start: the row loop stops early");
        ExtractToken token;
        Trace trace(db);
        // Cancels from inside the trace hook, as the statement starts and before its first row.
        // This fixes the moment of cancellation without a second thread or any timing.
        trace.onStatement = [&](std::string_view sql) {
            if (sql.find(messageQuery) != std::string_view::npos)
                token.cancel();
        };
        EXPECT_THROW(reader.read(big, true, &token), ExtractionCancelled);
        // At least one row was stepped, so the read got past its start, and the upper bound
        // requires the loop to look at the token well before all 2000 rows are through.
        EXPECT_GT(trace.rows, 0);
        EXPECT_LT(trace.rows, 1000);  // of 2000 rows
    }
    {
        SCOPED_TRACE("cancelled while the last query runs: the result is dropped");
        ExtractToken token;
        Trace trace(db);
        // Uses the group because a one-to-one read would never start the event query. The messages
        // have been read by then, so the throw shows that finished work is not returned once the
        // token is cancelled.
        trace.onStatement = [&](std::string_view sql) {
            if (sql.find(eventQuery) != std::string_view::npos)
                token.cancel();
        };
        EXPECT_THROW(reader.read(group, true, &token), ExtractionCancelled);
        EXPECT_TRUE(trace.ran(eventQuery));
    }
    {
        SCOPED_TRACE("a token never cancelled changes nothing");
        ExtractToken token;
        // The right-hand read passes no token at all, so both ways of calling must give equal
        // records, events and skipped rows.
        EXPECT_EQ(reader.read(group, true, &token), reader.read(group, true));
    }
}
