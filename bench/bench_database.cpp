// The summary and date-bound queries on a database of 1,000,000 messages, against the
// sqlite3 command-line tool running the same statements on the same file: the floor
// that any reader of the file has. Both sides open the file on every iteration.
//
// The database is built once with the fixture builder and kept as bench-database-1m.db
// in the working folder.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "tools/sampledb/Fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace ostrel;

namespace {

// Builds one message database and times two reads of it, the conversation summaries and the date
// bounds, each through ChatDatabase in this process and through a sqlite3 child process. The child
// gets SQL text taken from ChatDatabase itself, so the two sides cannot drift apart.
// databasePath() comes first on every path: its first call makes the file or finds it, and later
// calls only return the path.
const std::filesystem::path& databasePath()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = std::filesystem::absolute("bench-database-1m.db");
        // A file already there is used as it is, so a change to the recipe below shows only after
        // the old file has been deleted.
        if (std::filesystem::exists(file))
            return file;
        sample::Fixture f(file);
        f.begin();
        // The seed is fixed and the numbers are reduced with plain remainders, so every build
        // draws the same sequence.
        std::mt19937_64 random(7);
        constexpr int people = 400, groups = 40, messages = 1'000'000;
        std::vector<int64_t> handles, chats;
        for (int i = 0; i < people; ++i) {
            const std::string id = "+1555" + std::to_string(1000000 + i);
            handles.push_back(f.addHandle({.id = id, .personCentricId = "p" + std::to_string(i)}));
            chats.push_back(f.addChat({.guid = "iMessage;-;" + id, .chatIdentifier = id}, {handles.back()}));
        }
        for (int g = 0; g < groups; ++g) {
            std::vector<int64_t> members;
            // Group 0 takes people 0, 13, 26, 39 and 52; group 1 starts at 7. The remainder wraps
            // the index at 400.
            for (int k = 0; k < 5; ++k)
                members.push_back(handles[(g * 7 + k * 13) % people]);
            // std::unique drops only equal neighbours, so the sort has to come before it.
            std::sort(members.begin(), members.end());
            members.erase(std::unique(members.begin(), members.end()), members.end());
            chats.push_back(f.addChat({.guid = "group-" + std::to_string(g), .style = 43,
                                       .chatIdentifier = "chat" + std::to_string(g),
                                       .displayName = "Group " + std::to_string(g)},
                                      members));
        }
        const int64_t start = sample::storedNanoseconds(2015, 1, 1);
        // Dates fall from the start of 2015 up to, but not including, the start of 2025, in no
        // order by message number.
        const int64_t span = sample::storedNanoseconds(2025, 1, 1) - start;
        for (int i = 0; i < messages; ++i) {
            const size_t chatIndex = random() % chats.size();
            const bool fromMe = random() % 2 == 0;
            // Braced initializers are evaluated in written order, which keeps the draws
            // repeatable. An incoming message draws once more than an outgoing one, for its
            // handle, so reordering the fields changes all the data after it.
            sample::Message m{.guid = "m" + std::to_string(i),
                              .text = "message number " + std::to_string(i),
                              .date = start + static_cast<int64_t>(random() % static_cast<uint64_t>(span)),
                              .isFromMe = fromMe,
                              .handleId = fromMe ? 0 : handles[random() % handles.size()],
                              .associatedMessageType = random() % 20 == 0 ? 2000 : 0,
                              .destinationCallerId = fromMe ? std::optional<std::string>("me@example.com")
                                                            : std::nullopt};
            f.addMessage(m, {chats[chatIndex]});
        }
        f.commit();
        return file;
    }();
    return path;
}

void runCli(benchmark::State& state, const std::string& sql)
{
    const auto sqlFile = std::filesystem::temp_directory_path() / "ostrel-bench.sql";
    // The temporary stream is closed at the end of this statement, so the SQL is wholly on disk
    // before the shell opens it.
    std::ofstream(sqlFile) << sql << ";\n";
    const std::string command =
        "sqlite3 -readonly '" + databasePath().string() + "' < '" + sqlFile.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sqlite3 failed");
}

void summariesSql(std::string& oneToOne, std::string& groups)
{
    // Opened only to read the schema the SQL text depends on; runCli has not started timing yet.
    ChatDatabase db(databasePath());
    const auto schema = db.schemaSnapshot();
    oneToOne = ChatDatabase::conversationSummariesSql(schema);
    groups = ChatDatabase::groupMembersSql + ";\n" + ChatDatabase::groupConversationSummariesSql(schema);
}

void BM_Summaries(benchmark::State& state)
{
    // Called ahead of the loop so that building the file is not timed.
    databasePath();
    for (auto _ : state) {
        ChatDatabase db(databasePath());
        const auto schema = db.schemaSnapshot();
        benchmark::DoNotOptimize(db.conversationSummaries(schema));
        benchmark::DoNotOptimize(db.groupConversationSummaries(schema));
    }
}

void BM_SummariesSqlite3Cli(benchmark::State& state)
{
    std::string oneToOne, groups;
    summariesSql(oneToOne, groups);
    runCli(state, oneToOne + ";\n" + groups);
}

void BM_Bounds(benchmark::State& state)
{
    databasePath();
    for (auto _ : state) {
        ChatDatabase db(databasePath());
        benchmark::DoNotOptimize(db.messageDateBounds());
    }
}

void BM_BoundsSqlite3Cli(benchmark::State& state)
{
    databasePath();
    runCli(state, ChatDatabase::messageDateBoundsSql());
}

}  // namespace

// Wall time is the measure because the command-line side does its work in another process, whose
// CPU time is not counted here.
BENCHMARK(BM_Summaries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SummariesSqlite3Cli)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bounds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundsSqlite3Cli)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
