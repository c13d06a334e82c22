/*
 * Checks a mark taken of a database file, which tells later whether the path still holds the same
 * database and whether the file looks complete. Each test builds a small SQLite database in a
 * temporary folder, marks it, changes the file in one way and marks it again. departsFrom()
 * ignores ordinary writes through SQLite, while plain comparison of two marks reacts to changed
 * bytes at the start or end of the file.
 */
#include "ostrelkit/messagesdb/ChatDBFileMark.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Overwrites the file at the path instead of renaming a new one over it. The temporary stream
    // is closed at the end of the statement, so the bytes are written out before the function
    // returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A closed database of a few pages at `path`.
void makeDatabase(const std::filesystem::path& path)
{
    Fixture f(path);
    const int64_t chat = f.addChat({});
    // 40 texts of 400 characters make 16,000 bytes, enough for several pages, so that a test can
    // cut the file and still leave part of it.
    for (int i = 0; i < 40; ++i)
        f.addMessage({.text = std::string(400, static_cast<char>('a' + i % 26)), .date = 1000 + i}, {chat});
    // Closed before returning, because the tests read and change the file directly.
    f.close();
}

}  // namespace

TEST(ChatDBFileMark, TellsWhatBecameOfTheFile)
{
    // Each case changes the file at the path after it was marked; `departs` says whether the
    // new mark no longer stands for the database marked before.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& db, const std::filesystem::path& dir)> change;
        bool departs;
    } cases[] = {
        {"left alone", [](auto&, auto&) {}, false},
        {"a new row written through SQLite",
         [](auto& db, auto&) {
             // Adding a row changes the file but leaves it the same database, so the mark must not
             // depart. A failed ASSERT here leaves only this lambda, not the test.
             sqlite3* writer = nullptr;
             ASSERT_EQ(sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(writer, "INSERT INTO handle (id, service) VALUES ('new', 'SMS')", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             sqlite3_close(writer);
         },
         false},
        {"removed", [](auto& db, auto&) { std::filesystem::remove(db); }, true},
        {"another database renamed over it",
         [](auto& db, auto& dir) {
             // The new file is complete and valid; only its identity differs from the one marked
             // before.
             makeDatabase(dir / "other.db");
             std::filesystem::rename(dir / "other.db", db);
         },
         true},
        {"cut to its first half in place",
         [](auto& db, auto&) {
             // The header still states the full number of pages, but half of the bytes are gone.
             const std::string bytes = bytesOf(db);
             std::filesystem::resize_file(db, bytes.size() / 2);
         },
         true},
        {"a shorter database written over it in place",
         [](auto& db, auto& dir) {
             {
                 // The inner block ends the Fixture's life before its file is read.
                 Fixture f(dir / "shorter.db");
                 f.addChat({});
             }
             writeBytes(db, bytesOf(dir / "shorter.db"));
         },
         true},
        {"overwritten in place with other bytes",
         [](auto& db, auto&) { writeBytes(db, std::string(bytesOf(db).size(), '\x5a')); }, true},
        {"made unreadable", [](auto& db, auto&) { std::filesystem::permissions(db, std::filesystem::perms::none); },
         true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::filesystem::path db = dir / "chat.db";
        makeDatabase(db);
        const ChatDBFileMark before = ChatDBFileMark::readAt(db);
        // The case means something only if the starting mark is good, so the test stops here
        // otherwise.
        ASSERT_TRUE(before.readable && before.whole) << c.name;
        c.change(db, dir.path());
        // Root reads whatever the permissions say: that case means nothing then.
        if (std::string(c.name) == "made unreadable" && ::geteuid() == 0)
            continue;
        const ChatDBFileMark after = ChatDBFileMark::readAt(db);
        // The newer mark is asked about the older one.
        EXPECT_EQ(after.departsFrom(before), c.departs) << c.name;
    }
}

TEST(ChatDBFileMark, WholeFollowsTheHeader)
{
    TempDir dir;
    const std::filesystem::path db = dir / "chat.db";
    makeDatabase(db);
    const std::string bytes = bytesOf(db);
    const struct {
        const char* name;
        std::string content;
        bool whole;
    } cases[] = {
        {"the database", bytes, true},
        {"one page short", bytes.substr(0, bytes.size() - 4096), false},
        {"an empty file", "", true},
        {"shorter than a header", bytes.substr(0, 50), false},
        {"text", std::string(8192, 'x'), false},
        {"longer than its header says", bytes + std::string(4096, '\0'), true},
    };
    for (const auto& c : cases) {
        writeBytes(db, c.content);
        const ChatDBFileMark mark = ChatDBFileMark::readAt(db);
        EXPECT_TRUE(mark.readable) << c.name;
        EXPECT_EQ(mark.whole, c.whole) << c.name;
    }
    // A missing file gives an unreadable mark rather than an error.
    EXPECT_FALSE(ChatDBFileMark::readAt(dir / "missing.db").readable);
    EXPECT_FALSE(ChatDBFileMark::readAt(dir.path()).whole) << "a folder";
}

// A file being written over shows in its mark, whatever its size: two marks of it differ
// as long as its first bytes or its end change between them.
TEST(ChatDBFileMark, MarksDifferWhileTheFileIsWritten)
{
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& db)> change;
        bool same;
    } cases[] = {
        {"left alone", [](auto&) {}, true},
        {"its end written over with other bytes of the same size",
         [](auto& db) {
             std::string bytes = bytesOf(db);
             // XOR with a value other than zero is sure to change the byte, and the size stays the
             // same, so the content near the end must be part of the mark.
             bytes[bytes.size() - 10] = static_cast<char>(bytes[bytes.size() - 10] ^ 0x5a);
             writeBytes(db, bytes);
         },
         false},
        {"its header written over with other bytes of the same size",
         [](auto& db) {
             std::string bytes = bytesOf(db);
             // Byte 40 lies inside the 100-byte header but after the 16 bytes that identify an
             // SQLite file, so the mark changes while databaseHeader stays true.
             bytes[40] = static_cast<char>(bytes[40] ^ 0x5a);
             writeBytes(db, bytes);
         },
         false},
        {"a copy that has written its first part",
         [](auto& db) {
             const std::string bytes = bytesOf(db);
             // Keeps the first third, header included, as a copy in progress would look.
             writeBytes(db, bytes.substr(0, bytes.size() / 3));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto db = dir / "chat.db";
        makeDatabase(db);
        const ChatDBFileMark before = ChatDBFileMark::readAt(db);
        EXPECT_TRUE(before.databaseHeader);
        c.change(db);
        const ChatDBFileMark after = ChatDBFileMark::readAt(db);
        EXPECT_EQ(after == before, c.same);
        // Each change above leaves the identifying first bytes alone, so the file is still
        // recognised as a database.
        EXPECT_TRUE(after.databaseHeader);
    }
    TempDir dir;
    // 200 bytes are more than a header needs, so it is the content and not the length that fails
    // here.
    writeBytes(dir / "text", std::string(200, 'x'));
    EXPECT_FALSE(ChatDBFileMark::readAt(dir / "text").databaseHeader);
}
