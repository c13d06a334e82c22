// The page render of the application model on the 1,000,000-message sample (seed 1, kept
// as bench-model-1m.db and .vcf, shared with bench_model), in a child process:
//   - selecting the largest conversation until its payload is published;
//   - a change of date preset until the new payload is published, twice: to a year and
//     back to the whole history;
//   - five keystrokes of a fill-in topic 50 ms apart: how many payload renders they cause
//     and how long after the last one its payload is published.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

struct Harness {
    explicit Harness(const bench::SampleFiles& files)
        : redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}),
          prompts(PromptStore(std::filesystem::absolute("bench-render-prompts.json"))),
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
        model.reset();
        pools.waitForJobs();
    }

    void runUntil(const std::function<bool()>& done) { bench::runUntil(done, "the step's result", 5); }

    // Runs the event loop for a while of real time.
    void runFor(std::chrono::milliseconds span)
    {
        const auto end = Clock::now() + span;
        runUntil([&] { return Clock::now() >= end; });
    }

    // Until a payload render newer than `generation` has been published.
    void untilPublished(int generation)
    {
        runUntil([&] {
            return model->payloadGeneration() > generation && !model->isRenderingTranscript() &&
                   !model->fillInRefreshPending();
        });
    }

    MemorySettings settings;
    RedactionStore redactions;
    PromptBank prompts;
    Pools pools;
    TimerScheduler scheduler;
    std::unique_ptr<AppModel> model;
};

double millis(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void render(const bench::SampleFiles& files)
{
    Harness harness(files);
    AppModel& model = *harness.model;
    model.start();
    harness.runUntil([&] { return model.phase().is(ModelPhase::Kind::ready); });
    harness.runUntil([&] { return !model.isIndexingContent(); });
    harness.pools.settle();

    const std::vector<Conversation>& list = model.conversations();
    const Conversation& largest = *std::max_element(
        list.begin(), list.end(), [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    int generation = model.payloadGeneration();
    auto start = Clock::now();
    model.select(largest.id);
    harness.runUntil([&] { return model.selectedID() == largest.id && !model.fullRecords().empty(); });
    harness.untilPublished(generation);
    std::printf("largest conversation (%zu records, payload %zu bytes) selected to published: %.0f ms\n",
                model.fullRecords().size(), model.payloadText().size(), millis(Clock::now() - start));

    for (const DatePreset preset : {DatePreset::year, DatePreset::all, DatePreset::year}) {
        generation = model.payloadGeneration();
        start = Clock::now();
        model.setPreset(preset);
        model.rememberPlace();
        model.recompute();
        harness.untilPublished(generation);
        std::printf("preset %s to published (%lld messages): %.0f ms\n", std::string(rawValue(preset)).c_str(),
                    static_cast<long long>(model.lastMessageCount()), millis(Clock::now() - start));
    }

    Prompt prompt;
    prompt.id = "bench";
    prompt.body = "Everything about {topic}.";
    prompt.fillIn = true;
    model.setPrompt(prompt);
    harness.pools.settle();
    const int renders = model.payloadRenderCount();
    generation = model.payloadGeneration();
    std::string topic;
    for (const char key : std::string("rents")) {
        topic += key;
        model.setFillInTopic(topic);
        harness.runFor(std::chrono::milliseconds(50));
    }
    start = Clock::now();
    harness.untilPublished(generation);
    const double after = millis(Clock::now() - start);
    harness.runFor(std::chrono::milliseconds(400));
    std::printf("five keystrokes 50 ms apart: %d payload render(s); published %.0f ms after the last (of which "
                "the wait is 200 ms)\n",
                model.payloadRenderCount() - renders, after);
    std::printf("peak memory:%s\n", bench::peakMemory().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::SampleFiles files = [] {
        bench::inChild([] { bench::millionMessageSample("bench-model-1m"); });
        return bench::SampleFiles{std::filesystem::absolute("bench-model-1m.db"),
                                  std::filesystem::absolute("bench-model-1m.vcf")};
    }();
    bench::inChild([&] {
        QCoreApplication application(argc, argv);
        render(files);
    });
    return 0;
}
