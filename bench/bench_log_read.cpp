// Reading beside a large write-ahead log (prints): the largest conversation of a
// 200,000-message sample read through the conversation reader, against the sqlite3 tool
// reading the same rows with the same statement, while another program holds the
// database open with 150 MB of frames in its log; and what a poll of the change token
// costs on the connection the application keeps, with nothing changed and after one
// commit; as another user than root, the read once more with chat.db-shm unreadable.
//
// Every reading connection of this system keeps the log's index in its own memory, built
// by reading the whole log (the tool uses the writer's shared index instead): this shows
// what that costs a read once the log is large. Run it as root and as another user (the
// folder must be that user's to read):
//
//   bench/bench_log_read [RUNS]
//   setpriv --reuid=65534 --regid=65534 --clear-groups bench/bench_log_read [RUNS]
//
// The sample is generated once (seed 1) and kept as bench-log-200k.db in the working
// folder; each run copies it to bench-log-work.db and grows its log afresh.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/MessageRow.h"
#include "tests/support/ChildProcess.h"
#include "tools/sampledb/Generator.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t logBytes = 150LL * 1024 * 1024;

const std::filesystem::path samplePath = std::filesystem::absolute("bench-log-200k.db");
const std::filesystem::path workPath = std::filesystem::absolute("bench-log-work.db");

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The other program: opens the database, never checkpoints, and commits until the log
// holds `logBytes`; then commits one message for each byte read from its pipe, answering
// with one byte, and ends when the pipe closes (leaving the log as it is).
class LogWriter {
public:
    explicit LogWriter(const std::filesystem::path& db)
        : child_([&](int commands, int answers) { return run(db, commands, answers); })
    {
        char ready = 0;
        if (!child_.readByte(ready) || ready != 'r')
            throw std::runtime_error("the writer did not fill its log");
    }
    void commitOne()
    {
        char done = 0;
        if (::write(child_.commands(), "c", 1) != 1 || !child_.readByte(done))
            throw std::runtime_error("the writer stopped");
    }

private:
    static int run(const std::filesystem::path& path, int commands, int answers)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        const std::string wal = path.string() + "-wal";
        // Other people's messages, in a chat of their own: the conversation read is unchanged.
        const char* batch = "BEGIN; INSERT INTO message (guid, text, date) SELECT lower(hex(randomblob(16))), "
                            "hex(randomblob(400)), 1 FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 2000) SELECT i FROM n); COMMIT;";
        std::error_code ignored;
        while (static_cast<int64_t>(std::filesystem::file_size(wal, ignored)) < logBytes)
            if (sqlite3_exec(db, batch, nullptr, nullptr, nullptr) != SQLITE_OK)
                return 3;
        if (::write(answers, "r", 1) != 1)
            return 4;
        char command = 0;
        while (::read(commands, &command, 1) == 1) {
            sqlite3_exec(db, "INSERT INTO message (guid, text, date) VALUES (lower(hex(randomblob(16))), 'one', 1)",
                         nullptr, nullptr, nullptr);
            if (::write(answers, "k", 1) != 1)
                return 5;
        }
        sqlite3_close(db);
        return 0;
    }

    ostrel::test::ChildProcess child_;
};

// The statement the extractor reads a conversation's rows with, its chats written in.
std::string rowsStatement(ChatDatabase& db, const Conversation& conversation)
{
    const SchemaSnapshot schema = db.schemaSnapshot();
    std::string sql = MessageRow::query(schema, conversation.chatIDs.size());
    std::string chats;
    for (const int64_t chat : conversation.chatIDs)
        chats += (chats.empty() ? "" : ",") + std::to_string(chat);
    const std::string marks = MessageRow::placeholders(conversation.chatIDs.size());
    const size_t at = sql.find(marks);
    if (at == std::string::npos)
        throw std::runtime_error("no chat list in the statement");
    return sql.replace(at, marks.size(), chats) + ";\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::filesystem::exists(samplePath)) {
        std::cout << "generating " << samplePath << " …" << std::endl;
        sample::generate(samplePath, {.people = 60, .groups = 10, .messages = 200000});
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(workPath.string() + suffix);
    std::filesystem::copy_file(samplePath, workPath);

    // The conversation: the largest of the list, loaded before the log grows.
    const ConversationLoader::Result loaded =
        ConversationLoader::load(GroupStitch::exact, {.database = workPath, .contactsFile = "/nonexistent.vcf",
                                                      .region = "US"});
    const Conversation& largest = *std::max_element(
        loaded.conversations.begin(), loaded.conversations.end(),
        [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    const std::string statement = rowsStatement(*loaded.db, largest);
    const auto sqlFile = std::filesystem::absolute("bench-log-read.sql");
    std::ofstream(sqlFile) << statement;

    LogWriter writer(workPath);
    std::cout << "user " << ::geteuid() << ", log " << std::filesystem::file_size(workPath.string() + "-wal") / 1048576
              << " MB, conversation of " << largest.messageCount << " messages, " << runs << " runs (median)\n";

    std::vector<double> ours, tool, pollUnchanged, pollAfterCommit;
    size_t records = 0;
    ChatDatabase kept(workPath);
    kept.changeToken();
    const std::string command = "sqlite3 -readonly '" + workPath.string() + "' < '" + sqlFile.string() + "' > /dev/null";
    for (int run = 0; run < runs; ++run) {
        // As `ostrel-kit read` and the application's first read after a change: a connection
        // opened afresh, the rows read in parts on its companions.
        Clock::time_point start = Clock::now();
        {
            ChatDatabase db(workPath);
            const ConversationReader reader{db, loaded.resolvedLabels};
            records = reader.read(largest, true).records.size();
        }
        ours.push_back(millisecondsSince(start));

        start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::cerr << "sqlite3 failed\n";
            return 1;
        }
        tool.push_back(millisecondsSince(start));

        start = Clock::now();
        kept.changeToken();
        pollUnchanged.push_back(millisecondsSince(start));

        writer.commitOne();
        start = Clock::now();
        kept.changeToken();
        pollAfterCommit.push_back(millisecondsSince(start));
    }
    std::printf("conversation read (%zu records), Ostrel: %.1f ms\n", records, median(ours));
    std::printf("the same rows, sqlite3 tool: %.1f ms (Ostrel %.2f times the tool)\n", median(tool),
                median(ours) / median(tool));
    std::printf("poll, nothing changed: %.2f ms\n", median(pollUnchanged));
    std::printf("poll after one commit: %.1f ms\n", median(pollAfterCommit));

    // The same read where chat.db-shm cannot be opened (the writer keeps its own mapping of
    // it): made in place, with the check after it. Root opens any file, so only another
    // user can see this.
    if (::geteuid() == 0) {
        std::printf("chat.db-shm unreadable: run as another user to measure\n");
        return 0;
    }
    const std::string shm = workPath.string() + "-shm";
    std::filesystem::permissions(shm, std::filesystem::perms::none);
    std::vector<double> unlocked;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        {
            ChatDatabase db(workPath);
            const ConversationReader reader{db, loaded.resolvedLabels};
            records = reader.read(largest, true).records.size();
        }
        unlocked.push_back(millisecondsSince(start));
    }
    std::filesystem::permissions(shm, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::printf("chat.db-shm unreadable, conversation read (%zu records): %.1f ms (%.2f times the tool)\n", records,
                median(unlocked), median(unlocked) / median(tool));
    return 0;
}
