// The conversation list of a heavy user's history: the 1,000,000-message sample with its
// contacts file, from opening the file to the sorted list (fuzzy stitching, the
// application's default). Beside it, grouping and stitching of 3,000 group chats made in
// memory, where the pair test of the stitching runs 4.5 million times.
//
// The sample is generated once and kept as bench-sample-1m.db and bench-sample-1m.vcf in
// the working folder.

#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/conversations/Conversations.h"
#include "bench/BenchSupport.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

using namespace ostrel;

namespace {

const bench::SampleFiles& sample()
{
    static const bench::SampleFiles files = bench::millionMessageSample("bench-sample-1m");
    return files;
}

void ConversationListOfMillionMessages(benchmark::State& state)
{
    const bench::SampleFiles& files = sample();
    const GroupStitch stitch = state.range(0) ? GroupStitch::fuzzy : GroupStitch::exact;
    size_t count = 0;
    for (auto _ : state) {
        const auto info = ContactsMap::buildContactInfo(files.vcf, "US");
        ChatDatabase db(files.db);
        db.preflight();
        const auto list = Conversations::list(db, false, info.names, info.contactIDs, {}, stitch, "US");
        count = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["conversations"] = static_cast<double>(count);
}

// 3,000 group chats over 2,000 people: half of them in families of two to four chats of
// the same people (some on one group id, some renamed, some growing by a member), the
// rest with rosters of their own; every chat lives a few weeks at its own time, so that
// almost every pair gets as far as the roster comparison.
struct SyntheticGroups {
    std::vector<ChatDatabase::GroupConversationSummary> summaries;
    std::map<int64_t, std::string> handleLabels;
    std::map<int64_t, std::string> personKeys;
    ChatDatabase::GroupChatLinks links;
    ChatDatabase::ParticipantMessageCounts counts;

    SyntheticGroups()
    {
        std::mt19937_64 random(11);
        const auto below = [&](uint64_t n) { return static_cast<int64_t>(random() % n); };
        for (int64_t h = 1; h <= 2000; ++h)
            handleLabels[h] = "+1555" + std::to_string(1000000 + h);
        personKeys = Conversations::personKeys(handleLabels, {}, {}, "US");
        int64_t chatID = 0;
        const double start = 1.5e9;
        while (summaries.size() < 3000) {
            std::vector<int64_t> roster;
            const int64_t size = 3 + below(6);
            while (static_cast<int64_t>(roster.size()) < size)
                roster.push_back(1 + below(2000));
            const bool family = below(2) == 0;
            const int64_t chats = family ? 2 + below(3) : 1;
            const std::optional<std::string> name =
                below(3) == 0 ? std::nullopt : std::optional<std::string>("Group " + std::to_string(below(400)));
            const std::string groupID = "gid-" + std::to_string(chatID);
            for (int64_t k = 0; k < chats && summaries.size() < 3000; ++k) {
                ChatDatabase::GroupConversationSummary s;
                s.chatID = ++chatID;
                s.identifier = "chat" + std::to_string(s.chatID);
                s.guid = "iMessage;+;chat" + std::to_string(s.chatID);
                s.displayName = k == 2 ? std::optional<std::string>("Renamed") : name;
                s.groupID = k == 1 ? std::optional<std::string>(groupID) : std::nullopt;
                if (k == 3)
                    roster.push_back(1 + below(2000));
                std::vector<int64_t> members = roster;
                std::sort(members.begin(), members.end());
                s.participantHandles = members;
                const double first = start + 86400.0 * 30 * static_cast<double>(summaries.size());
                s.firstMessageDate = Date{first};
                s.lastMessageDate = Date{first + 86400.0 * 20};
                s.messageCount = 50 + below(500);
                for (const int64_t h : members)
                    counts[s.chatID][h] = below(40);
                links[s.chatID].insert("chat" + std::to_string(s.chatID));
                summaries.push_back(std::move(s));
            }
        }
    }
};

void GroupingAndStitching3000Groups(benchmark::State& state)
{
    const SyntheticGroups groups;
    const TextSet owner;
    size_t grouped = 0, stitched = 0;
    for (auto _ : state) {
        const auto conversations = Conversations::groupGroups(groups.summaries, groups.handleLabels, {}, groups.counts,
                                                              groups.personKeys, groups.links, owner, "US");
        const auto merged = Conversations::fuzzyMerge(conversations, {});
        grouped = conversations.size();
        stitched = merged.size();
        benchmark::DoNotOptimize(merged.data());
    }
    state.counters["after_grouping"] = static_cast<double>(grouped);
    state.counters["after_stitching"] = static_cast<double>(stitched);
}

}  // namespace

BENCHMARK(ConversationListOfMillionMessages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GroupingAndStitching3000Groups)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
