// ostrel-kit read, load and search over one small home: three people with contacts, one
// without, a group with an event; and the homes those commands refuse.

#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <string>

using ostrel::sample::Fixture;
using ostrel::sample::storedNanoseconds;
using ostrel::test::jsonLines;
using ostrel::test::runKit;
using ostrel::test::TempDir;
using Json = nlohmann::json;

namespace {

// Ann and Bob are contacts, Cy is not. Newest first: the group, Ann, Bob, Cy.
struct Home {
    // Must stay the first member: members are initialized in order of declaration, and both paths
    // below are built from it.
    TempDir dir;
    std::filesystem::path db = dir / "chat.db";
    std::filesystem::path vcf = dir / "contacts.vcf";
    static constexpr const char* group = "chat:chat-group";
    static constexpr const char* ann = "chat:chat-ann";
    static constexpr const char* bob = "chat:chat-bob";
    static constexpr const char* cy = "chat:chat-cy";

    Home()
    {
        // The cards write the numbers with spaces or brackets, while the handles below use the +1
        // form. Names appear in the output only if the two forms are matched as the same number.
        ostrel::test::writeFile(vcf, std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                                                 "TEL:+1 415 555 0123\r\nEND:VCARD\r\n"
                                                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Stone;Bob;;;\r\nFN:Bob Stone\r\n"
                                                 "TEL:(415) 555-0199\r\nEND:VCARD\r\n"));
        // Local to the constructor, so the fixture is gone before a command opens the database.
        Fixture f(db);
        const int64_t a = f.addHandle({.id = "+14155550123"});
        const int64_t b = f.addHandle({.id = "+14155550199"});
        const int64_t c = f.addHandle({.id = "cy@example.com"});
        const int64_t annChat = f.addChat({.guid = "chat-ann", .chatIdentifier = "+14155550123"}, {a});
        const int64_t bobChat = f.addChat({.guid = "chat-bob", .chatIdentifier = "+14155550199"}, {b});
        const int64_t cyChat = f.addChat({.guid = "chat-cy", .chatIdentifier = "cy@example.com"}, {c});
        const int64_t groupChat =
            f.addChat({.guid = "chat-group", .style = 43, .chatIdentifier = "chat900", .displayName = "Book Club"},
                      {a, b});
        // Noon on a day in March 2024. The days fix the order of the conversations: the last rows
        // fall on day 7 for the group, 4 for Ann, 2 for Bob and 1 for Cy.
        const auto at = [](int day) { return storedNanoseconds(2024, 3, day, 12); };
        f.addMessage({.text = "bonjour", .date = at(1), .handleId = c}, {cyChat});
        f.addMessage({.text = "the dinner was great", .date = at(2), .handleId = b}, {bobChat});
        f.addMessage({.text = "Dinner at eight?", .date = at(3), .handleId = a}, {annChat});
        // Puts the group's name into Ann's chat, so that a search for "club" finds the group by
        // its name and Ann by a message.
        f.addMessage({.text = "See you at the Book Club", .date = at(4), .isFromMe = true}, {annChat});
        f.addMessage({.text = "hello club", .date = at(5), .handleId = a}, {groupChat});
        // An event row without text: the owner adds Bob. The row after it has an empty body, so
        // `read` has one of each kind to print: a record, an event and a skipped row.
        f.addMessage({.date = at(6), .isFromMe = true, .itemType = 1, .otherHandle = b}, {groupChat});
        f.addMessage({.text = "", .date = at(7), .handleId = b}, {groupChat});
    }

    // Puts the database path right after the command name and the contacts file at the end:
    // {"read", id} becomes read, database, id, --contacts, file. The list must hold at least the
    // command name. Exit code 0 is expected here, so tests of refusals call runKit themselves.
    std::vector<Json> kit(std::vector<std::string> args) const
    {
        args.insert(args.begin() + 1, db.string());
        args.insert(args.end(), {"--contacts", vcf.string()});
        const auto run = runKit(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return jsonLines(run.out);
    }
};

// Joins id and kind of match, as in "chat:chat-ann message", so that one comparison checks the
// hits, their order and why they were found.
std::vector<std::string> ids(const std::vector<Json>& hits)
{
    std::vector<std::string> out;
    for (const Json& hit : hits)
        out.push_back(hit["id"].get<std::string>() + " " + hit["match"].get<std::string>());
    return out;
}

}  // namespace

TEST(CommandRead, RecordsThenEventsThenSkippedRows)
{
    const Home home;
    const auto read = home.kit({"read", Home::group});
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]["speaker"], "Ann");
    EXPECT_EQ(read[0]["text"], "hello club");
    EXPECT_EQ(read[1].dump(), R"({"event":"Me added Bob","date":"2024-03-06T12:00:00Z"})"_json.dump());
    EXPECT_EQ(read[2].dump(), R"({"skipped":"emptyBody","date":"2024-03-07T12:00:00Z"})"_json.dump());

    // A one-to-one conversation reads as `records` prints the same chat.
    const auto oneToOne = home.kit({"read", Home::ann});
    ASSERT_EQ(oneToOne.size(), 2u);
    // With one other person the speakers are Them and Me, even though the contacts file has a name
    // for Ann; the group above uses her first name.
    EXPECT_EQ(oneToOne[0]["speaker"], "Them");
    EXPECT_EQ(oneToOne[1]["speaker"], "Me");

    const auto unknown = runKit({"read", home.db.string(), "chat:nobody", "--contacts", home.vcf.string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(ostrel::test::hasText(unknown.err, "chat:nobody"));
}

TEST(CommandLoad, SummaryThenTheList)
{
    const Home home;
    // No two chats of this home belong together, so both ways of stitching must give the same four
    // conversations.
    for (const std::string stitch : {"exact", "fuzzy"}) {
        SCOPED_TRACE(stitch);
        const auto loaded = home.kit({"load", "--stitch", stitch});
        ASSERT_EQ(loaded.size(), 5u);
        EXPECT_EQ(loaded[0].dump(), R"({"conversations":4,"contactsGranted":true,"ownerNames":{}})"_json.dump());
        const auto listed = home.kit({"conversations", "--stitch", stitch});
        // After its summary line, `load` must print exactly what `conversations` prints for the
        // same arguments.
        EXPECT_EQ(std::vector<Json>(loaded.begin() + 1, loaded.end()), listed);
        EXPECT_EQ(loaded[1]["id"], Home::group);
        EXPECT_EQ(loaded[2]["displayName"], "Ann Lee");
    }
    EXPECT_EQ(runKit({"load", home.db.string(), "--stitch", "loose"}).exitCode, 2);
}

// A contacts file that gives no names says why, in the words `contacts` uses for it.
TEST(CommandLoad, AContactsFileItCannotReadIsNamedWithTheReason)
{
    const Home home;
    const TempDir dir;
    const std::filesystem::path fifo = dir / "contacts.fifo";
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end.
    // Both cases would hang a command that simply read the file through.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path large = dir / "large.vcf";
    ostrel::test::writeFile(large, "");
    // One byte more than 64 MiB, 67,108,865 in all, made by setting the length instead of writing
    // the data.
    std::filesystem::resize_file(large, 64ull * 1024 * 1024 + 1);
    const std::filesystem::path noCard = dir / "empty.vcf";
    ostrel::test::writeFile(noCard, "not a card\n");
    const std::filesystem::path folder = dir / "cards";
    std::filesystem::create_directory(folder);
    struct Case {
        std::filesystem::path file;
        bool namedByContacts;  // not opened as a contacts file: `contacts` refuses it in the same words
    };
    for (const Case& c : {Case{fifo, true}, Case{"/dev/zero", true}, Case{large, true}, Case{folder, true},
                          Case{dir / "missing.vcf", true}, Case{noCard, false}}) {
        SCOPED_TRACE(c.file.string());
        const auto run = runKit({"load", home.db.string(), "--contacts", c.file.string()});
        // Unusable contacts do not stop the load: it succeeds, with contactsGranted false and the
        // reason in the summary line.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto loaded = jsonLines(run.out);
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded[0]["contactsGranted"], false);
        ASSERT_TRUE(loaded[0].contains("contactsFileProblem")) << loaded[0].dump();
        const std::string problem = loaded[0]["contactsFileProblem"];
        // The file without a card can be opened and read, so its problem is one of content and is
        // worded without the path. For the others the path is named, and `contacts` must print the
        // same sentence plus a line break.
        if (c.namedByContacts) {
            EXPECT_TRUE(problem.starts_with("The contacts file " + c.file.string() + " ")) << problem;
            const auto refused = runKit({"contacts", c.file.string()});
            EXPECT_EQ(refused.err, problem + "\n");
        } else
            EXPECT_EQ(problem, "The contacts file holds no vCard: it has no BEGIN:VCARD line.");
    }
    EXPECT_FALSE(home.kit({"load"})[0].contains("contactsFileProblem")) << "a file that gives names has no problem";
}

TEST(CommandSearch, ByNameNumberSubsequenceAndMessageText)
{
    const Home home;
    struct Case {
        std::string query;
        std::vector<std::string> hits;
    };
    // "ann" also finds the group, since she is a member. "bkc" is a subsequence of Book Club. The
    // digits of "(415) 555-01" begin both phone numbers, while 5550199 fits Bob's alone. The
    // padded, upper-case DINNER shows that outer spaces and case are ignored. For "club" the group
    // is listed once, as identity, although its message "hello club" would match too.
    const std::vector<Case> cases = {
        {"ann", {std::string(Home::group) + " identity", std::string(Home::ann) + " identity"}},
        {"bkc", {std::string(Home::group) + " identity"}},
        {"(415) 555-01", {std::string(Home::group) + " identity", std::string(Home::ann) + " identity",
                          std::string(Home::bob) + " identity"}},
        {"5550199", {std::string(Home::group) + " identity", std::string(Home::bob) + " identity"}},
        {"cy@", {std::string(Home::cy) + " identity"}},
        {"  DINNER ", {std::string(Home::ann) + " message", std::string(Home::bob) + " message"}},
        {"club", {std::string(Home::group) + " identity", std::string(Home::ann) + " message"}},
        {"nowhere at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(home.kit({"search", c.query})), c.hits);
    }

    const auto dinner = home.kit({"search", "dinner"});
    ASSERT_EQ(dinner.size(), 2u);
    // The highlight is a start and an end position, the end not included: "Dinner" is [0,6], in
    // "the dinner was great" it starts at 4, and "Club" in "See you at the Book Club" covers
    // [20,24].
    EXPECT_EQ(dinner[0]["snippet"].dump(), R"({"text":"Dinner at eight?","highlight":[0,6]})"_json.dump());
    EXPECT_EQ(dinner[1]["snippet"]["text"], "the dinner was great");
    EXPECT_EQ(dinner[1]["snippet"]["highlight"].dump(), "[4,10]");
    const auto club = home.kit({"search", "club"});
    // A hit by identity has no message to quote, so its snippet is null.
    EXPECT_TRUE(club[0]["snippet"].is_null());
    EXPECT_EQ(club[1]["snippet"]["highlight"].dump(), "[20,24]");
}

TEST(CommandLoad, HomesItRefuses)
{
    TempDir dir;
    // The folder is still empty here. A database that is not there gives exit code 1, one with an
    // unusable schema gives 3.
    const auto missing = runKit({"load", (dir / "chat.db").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_TRUE(ostrel::test::hasText(missing.err, "There is no Messages database at"));

    {
        Fixture f(dir / "old.db");
        // The reader needs this table to tell which chat a message is in. The block closes the
        // fixture before the commands run.
        f.exec("DROP TABLE chat_message_join");
    }
    for (const std::string command : {"load", "read", "search"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, (dir / "old.db").string()};
        // `read` wants a conversation and `search` a query after the path. With the filler in
        // place, the refusal comes from the schema and not from a missing argument.
        if (command != "load")
            args.push_back("x");
        const auto refused = runKit(args);
        EXPECT_EQ(refused.exitCode, 3);
        EXPECT_TRUE(refused.err.starts_with("Unsupported Messages database")) << refused.err;
    }
}
