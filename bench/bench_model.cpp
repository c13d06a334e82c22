// The application model on a 1,000,000-message sample with its contacts file, each part
// in a child process of its own:
//   - start() to the ready phase, against the kit's load plus the change-token and
//     date-bounds reads that start() adds (best of three each);
//   - selecting the largest conversation until its records are installed;
//   - the lateness of a 10 ms heartbeat timer on the main thread through start-up, the
//     selection and the search-index build;
//   - peak memory with the largest conversation open and the index built.
//
// The sample is generated once (seed 1) and kept as bench-model-1m.db and .vcf.
// `bench_model selection [RUNS]` runs only the selection part, RUNS times (default 1), for
// comparing two builds run one after the other.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/Heartbeat.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

struct Harness {
    Harness(const bench::SampleFiles& files)
        : redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}),
          prompts(PromptStore(std::filesystem::absolute("bench-model-prompts.json"))),
          scheduler(QCoreApplication::instance(), pools)
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = files.db;
        setup.contactsFile = files.vcf;
        setup.region = "US";
        model = std::make_unique<AppModel>(std::move(setup));
    }

    ~Harness()
    {
        // The model stops its waits; they end before the clock they sleep on goes.
        model.reset();
        pools.waitForJobs();
    }

    void runUntil(const std::function<bool()>& done) { bench::runUntil(done, "the step's result"); }

    MemorySettings settings;
    RedactionStore redactions;
    PromptBank prompts;
    Pools pools;
    TimerScheduler scheduler;
    std::unique_ptr<AppModel> model;
};

// The processor time of the whole process so far, every thread's, user and system.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void kitBaseline(const bench::SampleFiles& files)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        ConversationLoader::Source source{.database = files.db, .contactsFile = files.vcf, .region = "US"};
        const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source);
        result.db->changeToken();
        result.db->messageDateBounds();
        best = std::min(best, seconds(Clock::now() - start));
    }
    std::printf("kit load + token + bounds: %.3f s (best of 3)\n", best);
}

void startToReady(const bench::SampleFiles& files)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        Harness harness(files);
        const auto start = Clock::now();
        harness.model->start();
        harness.runUntil([&] { return harness.model->phase().is(ModelPhase::Kind::ready); });
        best = std::min(best, seconds(Clock::now() - start));
        harness.pools.settle();
    }
    std::printf("model start() to ready: %.3f s (best of 3)\n", best);
}

void largestAndHeartbeat(const bench::SampleFiles& files)
{
    Harness harness(files);
    // A heartbeat every 10 ms; its worst lateness is the longest the main thread was busy.
    bench::Heartbeat heartbeat;
    heartbeat.start();

    harness.model->start();
    harness.runUntil([&] { return harness.model->phase().is(ModelPhase::Kind::ready); });
    harness.runUntil([&] { return !harness.model->isIndexingContent(); });
    const std::vector<Conversation>& list = harness.model->conversations();
    const Conversation& largest = *std::max_element(
        list.begin(), list.end(), [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    const auto start = Clock::now();
    const double processorBefore = processorSeconds();
    harness.model->select(largest.id);
    harness.runUntil([&] { return !harness.model->fullRecords().empty() && harness.model->selectedID() == largest.id; });
    const double took = seconds(Clock::now() - start);
    const double processor = processorSeconds() - processorBefore;
    harness.pools.settle();
    std::printf("largest conversation (%zu records) installed: %.3f s (processor %.3f s)\n",
                harness.model->fullRecords().size(), took, processor);
    std::printf("heartbeat worst lateness over start, index build and selection: %lld ms\n",
                static_cast<long long>(heartbeat.worst()));
    std::printf("peak memory with the largest conversation open and the index built:%s\n",
                bench::peakMemory().c_str());
}

}  // namespace

// Each child makes its own application object: none exists across a fork.
template <class Body>
void withApplication(int argc, char** argv, Body&& body)
{
    bench::inChild([&] {
        QCoreApplication application(argc, argv);
        body();
    });
}

int main(int argc, char** argv)
{
    const bench::SampleFiles files = [] {
        bench::SampleFiles made;
        bench::inChild([] { bench::millionMessageSample("bench-model-1m"); });
        made.db = std::filesystem::absolute("bench-model-1m.db");
        made.vcf = std::filesystem::absolute("bench-model-1m.vcf");
        return made;
    }();
    if (argc > 1 && std::string_view(argv[1]) == "selection") {
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
        for (int run = 0; run < runs; ++run)
            withApplication(argc, argv, [&] { largestAndHeartbeat(files); });
        return 0;
    }
    bench::inChild([&] { kitBaseline(files); });
    withApplication(argc, argv, [&] { startToReady(files); });
    withApplication(argc, argv, [&] { largestAndHeartbeat(files); });
    return 0;
}
