// Find in the transcript of the largest conversation of the 1,000,000-message sample
// (seed 1, kept as bench-sample-1m.db and .vcf, shared with the kit's benchmarks), rendered
// as the page renders it (text, every flag category, system events shown):
//   - a common word ("you"): target under 200 ms;
//   - a query of one space, a match at every space: target under 1 s, and the memory the
//     search adds (its match list) under 100 MB, measured in a child process;
//   - a superseded search: the time from the stop request until the search returns;
//   - the find bar over the model holding that render, on the offscreen platform with a
//     10 ms heartbeat on the GUI thread: "dinner" typed a key every 120 ms, then 40 steps
//     to the next match 50 ms apart (target: the heartbeat never late by 50 ms; the time
//     from the last key to the counter showing the matches is printed too). Bringing a
//     match into the reading view is the view's work and is measured with it.

#include "app/model/AppModel.h"
#include "app/page/FindBar.h"
#include "app/page/FindScan.h"
#include "app/page/FindSession.h"
#include "app/page/SearchTextField.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/Heartbeat.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "ostrelkit/transcript/Export.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

using namespace ostrel;

namespace {

const std::shared_ptr<const Transcript::RenderResult>& rendered()
{
    static const std::shared_ptr<const Transcript::RenderResult> result = [] {
        const bench::LoadedConversation loaded =
            bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
        const RedactionSet none;
        Export::RecordRender request = test::loadedRender(loaded, test::everyCheckScope(loaded), none, nullptr);
        request.formats = {Export::Format::txt};
        Export::Rendered made = Export::render(request);
        auto kept = made.result ? std::make_shared<const Transcript::RenderResult>(std::move(*made.result))
                                : std::make_shared<const Transcript::RenderResult>();
        std::printf("transcript: %zu UTF-16 units\n", kept->text().size());
        return kept;
    }();
    return result;
}

const U16String& transcript()
{
    return rendered()->text();
}

void BM_FindCommonWord(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<TextRange> matches = FindScan::ranges(u"you", text);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindCommonWord)->Unit(benchmark::kMillisecond);

void BM_FindOneSpace(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<TextRange> matches = FindScan::ranges(u" ", text);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindOneSpace)->Unit(benchmark::kMillisecond);

// A search of every space is stopped 20 ms after it started, as a newer scan stops it.
void BM_FindSupersededStops(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t partial = 0;
    for (auto _ : state) {
        std::stop_source stop;
        std::thread search([&] { partial = FindScan::ranges(u" ", text, stop.get_token()).size(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        search.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
    state.counters["matchesBeforeStop"] = static_cast<double>(partial);
}
BENCHMARK(BM_FindSupersededStops)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

// The memory one search of every space adds at its peak, in a child with the text loaded.
void oneSpaceMemory()
{
    transcript();
    bench::inChild([] {
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
        const long before = peakKilobytes();
        const std::vector<TextRange> matches = FindScan::ranges(u" ", transcript());
        const long after = peakKilobytes();
        std::printf("one-space search: %zu matches, peak added %.1f MB (target < 100 MB)\n", matches.size(),
                    static_cast<double>(after - before) / 1024.0);
    });
}

// Calls `painted` at each paint of the widget it filters.
class CounterPaints : public QObject {
public:
    explicit CounterPaints(std::function<void()> painted) : painted_(std::move(painted)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> painted_;
};

// Runs the event loop until `done`, or for `ms` when there is no condition.
void runFor(qint64 ms, const std::function<bool()>& done = {})
{
    if (done) {
        bench::runUntil(done, "the find bar's answer", 5);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void findBarBlocking()
{
    QTemporaryDir folder;
    const std::filesystem::path home(folder.path().toStdString());
    MemorySettings settings;
    RedactionStore redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(home / "MyPrompts.json"));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = home / "chat.db";
    setup.contactsFile = home / "contacts.vcf";
    AppModel model(std::move(setup));
    model.setRenderedResult(rendered());

    FindSession session;
    FindBar bar(model, session, {scheduler, FindScan::Runner::pooled(pools), {}}, [] {});
    bar.resize(560, 44);
    bar.show();
    session.open();
    runFor(100);

    bench::Heartbeat heartbeat;
    heartbeat.start();

    const QString query = QStringLiteral("dinner");
    {
        QElapsedTimer alone;
        alone.start();
        const size_t count = FindScan::ranges(query.toStdU16String(), transcript()).size();
        std::printf("find bar: the scan of \"dinner\" alone: %zu matches in %.1f ms\n", count,
                    static_cast<double>(alone.nsecsElapsed()) / 1e6);
    }
    double lastKey = 0;
    for (const QChar key : query) {
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QApplication::sendEvent(bar.field(), &press);
        lastKey = heartbeat.now();
        runFor(120);
    }
    // Shown: the counter painted with the matches of the whole word.
    double counterPainted = -1;
    CounterPaints paints([&] {
        if (counterPainted < 0 && !bar.scan().scanning() && !bar.scan().matches().empty() &&
            bar.counter()->text().toStdString() == bar.scan().matchCounter())
            counterPainted = heartbeat.now();
    });
    bar.counter()->installEventFilter(&paints);
    runFor(0, [&] { return counterPainted >= 0; });
    bar.counter()->removeEventFilter(&paints);
    const double shown = counterPainted - lastKey;
    runFor(300);
    std::printf("find bar: \"dinner\" typed a key every 120 ms: %zu matches shown %lld ms after the last key; "
                "heartbeat worst lateness %lld ms (target under 50 ms)\n",
                bar.scan().matches().size(), static_cast<long long>(shown), static_cast<long long>(heartbeat.worst()));

    heartbeat.reset();
    const size_t first = bar.scan().matchIndex().value_or(0);
    for (int step = 0; step < 40; ++step) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(bar.field(), &press);
        runFor(50);
    }
    runFor(300);
    heartbeat.stop();
    std::printf("find bar: 40 steps to the next match 50 ms apart (match %zu to %zu, \"%s\"): heartbeat worst "
                "lateness %lld ms (target under 50 ms)\n",
                first + 1, bar.scan().matchIndex().value_or(0) + 1, bar.counter()->text().toUtf8().constData(),
                static_cast<long long>(heartbeat.worst()));
    pools.waitForJobs();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    oneSpaceMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QApplication application(argc, argv);
    findBarBlocking();
    return 0;
}
