// Group event lines: the sentence of every row kind, who the sentences name, the rows
// that give none, dates, repeats across merged chats, and files without the event columns.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"
#include "support/DatabaseDates.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::sample::Message;
using ostrel::test::TempDir;

namespace {

using ostrel::test::base;
using ostrel::test::second;

// Handle 1 is a current member; 2, 3 and 4 are labelled but outside the roster (former
// members); 9 has no label at all.
Extractor groupExtractor()
{
    // Only handle 1 is in the roster, which decides how a name is shortened: "Ann Lee" stays whole
    // while "Bob Stone" becomes "Bob". Handle 5 has a label of three spaces, for the case where
    // there is no first word to take.
    Extractor extractor;
    extractor.handleLabels = {{1, "Ann Lee"}, {2, "Bob Stone"}, {3, "+14155550123"}, {4, "zed@example.com"},
                              {5, "   "}};
    extractor.rosterHandles = {1};
    return extractor;
}

// Opens the database anew for each call, so the file must be fully written by then.
std::vector<Transcript::SystemEvent> events(const std::filesystem::path& path, const Extractor& extractor,
                                            const std::set<int64_t>& chats)
{
    ChatDatabase db(path);
    return db.read([&](SqliteConnection& c) { return extractor.extractSystemEvents(c, chats); });
}

// One row of the table below. The name appears in the trace of a failure, and an empty line means
// that the row must yield no event at all.
struct EventCase {
    std::string name;
    Message row;                      // date filled in by the test
    std::optional<std::string> line;  // nothing: the row gives no event
};

}  // namespace

TEST(SystemEvents, SentenceOfEveryRowKind)
{
    // Item type 1 is an add, or a removal with action 1; type 2 is a rename; type 3 is a member
    // leaving, or with actions 1, 2, 4 and 6 a photo or background change. Other actions and types
    // give nothing. An add whose actor and target are the same handle reads as a number change,
    // unless the row is from the owner. A missing actor is handled by kind: adds and removals turn
    // passive, a rename says "Someone", and a type 3 row is dropped.
    const std::vector<EventCase> cases = {
        {"owner adds a member", {.isFromMe = true, .itemType = 1, .otherHandle = 1}, "Me added Ann Lee"},
        {"owner adds a former member: first word",
         {.isFromMe = true, .itemType = 1, .otherHandle = 2},
         "Me added Bob"},
        {"own handle added by its owner: new number",
         {.handleId = 1, .itemType = 1, .otherHandle = 1},
         "Ann Lee changed their phone number"},
        {"the owner's own add of that handle stays an add",
         {.isFromMe = true, .handleId = 1, .itemType = 1, .otherHandle = 1},
         "Me added Ann Lee"},
        {"number change without a label", {.handleId = 9, .itemType = 1, .otherHandle = 9}, std::nullopt},
        {"add of nobody", {.handleId = 1, .itemType = 1, .otherHandle = 0}, "Ann Lee added someone"},
        {"add without an actor", {.handleId = 0, .itemType = 1, .otherHandle = 2}, "Bob was added"},
        {"removal names a number in display form",
         {.handleId = 1, .itemType = 1, .groupActionType = 1, .otherHandle = 3},
         "Ann Lee removed (415) 555-0123"},
        {"removal without an actor", {.itemType = 1, .groupActionType = 1, .otherHandle = 4},
         "zed@example.com was removed"},
        {"removal of nobody by nobody", {.itemType = 1, .groupActionType = 1}, std::nullopt},
        {"unknown member action", {.handleId = 1, .itemType = 1, .groupActionType = 2, .otherHandle = 2},
         std::nullopt},
        {"rename, title trimmed",
         {.handleId = 1, .itemType = 2, .groupTitle = " \n Trip\u2003"},
         "Ann Lee named the group \"Trip\""},
        {"rename to white space clears", {.handleId = 1, .itemType = 2, .groupTitle = "  \t "},
         "Ann Lee cleared the group name"},
        {"rename without a title or actor", {.handleId = 9, .itemType = 2}, "Someone cleared the group name"},
        {"rename by the owner", {.isFromMe = true, .itemType = 2, .groupTitle = "Book Club"},
         "Me named the group \"Book Club\""},
        {"a member left", {.handleId = 2, .itemType = 3}, "Bob left"},
        {"group photo changed", {.handleId = 4, .itemType = 3, .groupActionType = 1},
         "zed@example.com changed the group photo"},
        {"group photo removed", {.handleId = 1, .itemType = 3, .groupActionType = 2},
         "Ann Lee removed the group photo"},
        {"background changed", {.isFromMe = true, .itemType = 3, .groupActionType = 4},
         "Me changed the chat background"},
        {"background removed", {.handleId = 1, .itemType = 3, .groupActionType = 6},
         "Ann Lee removed the chat background"},
        {"label of spaces only stays whole", {.handleId = 5, .itemType = 3}, "    left"},
        {"group change action 3", {.handleId = 1, .itemType = 3, .groupActionType = 3}, std::nullopt},
        {"group change action 5", {.handleId = 1, .itemType = 3, .groupActionType = 5}, std::nullopt},
        {"group change action 7", {.handleId = 1, .itemType = 3, .groupActionType = 7}, std::nullopt},
        {"group change without an actor", {.handleId = 9, .itemType = 3}, std::nullopt},
        {"other system row kinds", {.handleId = 1, .itemType = 4}, std::nullopt},
        {"ordinary message", {.text = "hi", .handleId = 1}, std::nullopt},
    };

    TempDir dir;
    std::vector<int64_t> chats;
    {
        // The inner block destroys the fixture before ChatDatabase opens the same file.
        Fixture f(dir / "chat.db");
        for (size_t i = 0; i < cases.size(); ++i) {
            // Each case gets a chat to itself, so reading chats[i] returns the event of row i
            // alone and a row that gives none cannot be hidden by another.
            chats.push_back(f.addChat({.style = 43}));
            Message row = cases[i].row;
            // Row i is dated i seconds after the base, which is what the date check below expects:
            // 700,000,000 + i.
            row.date = base + static_cast<int64_t>(i) * second;
            f.addMessage(row, {chats.back()});
        }
    }
    const Extractor extractor = groupExtractor();
    ChatDatabase db(dir / "chat.db");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto found =
            db.read([&](SqliteConnection& c) { return extractor.extractSystemEvents(c, {chats[i]}); });
        if (!cases[i].line) {
            // The streamed front() is evaluated only when the expectation fails, and then the list
            // has at least one event.
            EXPECT_TRUE(found.empty()) << found.front().line;
            continue;
        }
        // Has to be an ASSERT: found[0] below would be out of range on an empty list.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].line, *cases[i].line);
        EXPECT_EQ(found[0].date, Date::fromReferenceSeconds(700'000'000.0 + static_cast<double>(i)));
    }
}

TEST(SystemEvents, DatesOrderAndRepeatsAcrossChats)
{
    TempDir dir;
    int64_t chatA = 0, chatB = 0;
    {
        // The rows go in with falling dates (5, 2 and 0 seconds after the base) and are spread
        // over two chats, so the expected list holds only if the events of all chats are sorted
        // together by date.
        Fixture f(dir / "chat.db");
        chatA = f.addChat({.style = 43});
        chatB = f.addChat({.style = 43});
        // Stored in seconds, and in nanoseconds with a fraction: both cut to whole seconds.
        f.addMessage({.date = 700'000'005, .handleId = 1, .itemType = 3}, {chatB});
        // One nanosecond short of 3 seconds after the base. Cutting gives 700,000,002, where
        // rounding would give 700,000,003.
        f.addMessage({.date = base + 2 * second + second - 1, .handleId = 2, .itemType = 3}, {chatA});
        // One row joined to both chats gives one event.
        f.addMessage({.date = base, .isFromMe = true, .itemType = 1, .otherHandle = 1}, {chatA, chatB});
        // From here on the rows are ordinary "left" events except for their dates: zero, null, a
        // size that fits neither seconds nor nanoseconds, and negative. None of them may appear in
        // the result.
        f.addMessage({.date = 0, .handleId = 1, .itemType = 3}, {chatA});
        f.addMessage({.date = std::nullopt, .handleId = 1, .itemType = 3}, {chatA});
        f.addMessage({.date = 500'000'000'000, .handleId = 1, .itemType = 3}, {chatA});  // between the bands
        f.addMessage({.date = -5, .handleId = 1, .itemType = 3}, {chatA});
    }
    const auto found = events(dir / "chat.db", groupExtractor(), {chatB, chatA});
    const std::vector<Transcript::SystemEvent> expected = {
        {Date::fromReferenceSeconds(700'000'000), "Me added Ann Lee"},
        {Date::fromReferenceSeconds(700'000'002), "Bob left"},
        {Date::fromReferenceSeconds(700'000'005), "Ann Lee left"},
    };
    // Compares the whole list, so an extra event, such as a second "Me added Ann Lee" from the
    // other chat, fails as well.
    EXPECT_EQ(found, expected);
}

TEST(SystemEvents, NoChatsReadNothing)
{
    TempDir dir;
    {
        Fixture f(dir / "chat.db");
        // Without the message table, the schema step would log and any statement fail.
        f.exec("DROP TABLE chat_message_join");
        // With both tables gone, an empty result can only come from returning before the first
        // query on them.
        f.exec("DROP TABLE message");
    }
    ChatDatabase db(dir / "chat.db");
    // Starts after the database is opened, so only what the extraction itself logs is counted.
    Log::Capture capture;
    const auto found = db.read([&](SqliteConnection& c) { return groupExtractor().extractSystemEvents(c, {}); });
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(capture.lines().empty());
}

TEST(SystemEvents, FileWithoutAnEventColumnYieldsNoneAndSaysSo)
{
    // Each column is dropped alone from a new file, which shows that lacking any one of the three
    // is enough to give up on events.
    for (const std::string column : {"group_title", "other_handle", "group_action_type"}) {
        SCOPED_TRACE(column);
        TempDir dir;
        int64_t chat = 0;
        {
            Fixture f(dir / "chat.db");
            chat = f.addChat({.style = 43});
            // With all columns present this row would read "Ann Lee left", so an empty result is
            // due to the dropped column and not to the row.
            f.addMessage({.date = base, .handleId = 1, .itemType = 3}, {chat});
            // SQLite refuses to drop a column that an index uses, so the index must go first. Only
            // other_handle needs this, but dropping it every time keeps the steps the same for the
            // three columns.
            f.exec("DROP INDEX message_idx_other_handle");
            f.exec("ALTER TABLE message DROP COLUMN " + column);
        }
        // Must be in place before the read, which is when the notice is logged.
        Log::Capture capture;
        EXPECT_TRUE(events(dir / "chat.db", groupExtractor(), {chat}).empty());
        const std::vector<Log::Line> expected = {
            {Log::Level::info, "extractor", "system events: message table lacks the event columns, yielding none"}};
        // Exactly one line, at info level: a missing column is reported once and is not treated as
        // an error.
        EXPECT_EQ(capture.lines(), expected);
    }
}
