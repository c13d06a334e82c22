// First-run setup on the offscreen platform:
//   - one poll of the access watcher (open and close of chat.db, the state it changes, the
//     next poll scheduled) when the file is missing, unreadable and readable: target under
//     1 ms of GUI time;
//   - every frame of the page changes of a first run at 1120 × 740 (welcome → ask → terms
//     and back), each frame the animations and illustrations moved 16 ms on and the window
//     painted; the frame of the click (the new page shown, the old one sliding out, or the
//     new page begun when it was not built yet) is counted apart from the 75 frames that
//     follow it (the first three of them, where such a page is finished and starts its
//     slide, also on their own), and so are the frames of a reader's pause before the next
//     click and the frames in which the flow worked ahead (built the next pages, pictured
//     the page on screen); the clicks come after a reader's pause (3.2 s) or early, while
//     the new page's illustration still moves or its parts still slide in (0.3 to 1.8 s
//     after the click before), and every frame of the run is also counted together:
//     target no frame over 16 ms;
//   - the first paint of a window showing the setup flow through the gate, against an empty
//     window of the same size and against the gate over an empty screen: target within 1.1×
//     of the empty window's.

#include "app/model/AppModel.h"
#include "app/model/DatabaseAccess.h"
#include "app/platform/Pools.h"
#include "app/setup/FirstRunGate.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include "tools/shots/PictureClock.h"
#include "tools/shots/StillClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <vector>

namespace {

using namespace ostrel;
using Kind = ModelPhase::Kind;

// Processor time of the calling thread, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A first-run home: no settings, a model never started and waiting for access, the watcher
// and the illustrations on clocks that move only when the benchmark says.
struct Home {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    Pools pools;
    shots::PictureClock scheduler;
    shots::PictureClock sceneClock;
    DatabaseAccess needed;
    std::filesystem::path chatDB = std::filesystem::path(folder.path().toStdString()) / "Library/Messages/chat.db";
    FullDiskAccess access{scheduler, needed, [this] { return MessagesAccess::probeChatDB(chatDB); }};
    std::unique_ptr<AppModel> model;
    SetupServices services{.scheduler = scheduler, .access = access, .scenes = SetupScenes::paper(sceneClock)};

    Home()
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = chatDB;
        setup.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        setup.access = &needed;
        model = std::make_unique<AppModel>(std::move(setup));
        model->setPhase(ModelPhase::of(Kind::needsAccess));
        needed.setNeeded(true);
        services.openUrl = [](const QUrl&) {};
    }
};

enum class FileState { missing, unreadable, readable };

void BM_AccessPoll(benchmark::State& state)
{
    const auto file = static_cast<FileState>(state.range(0));
    Home home;
    std::filesystem::create_directories(home.chatDB.parent_path());
    if (file == FileState::readable)
        std::ofstream(home.chatDB) << "SQLite format 3";
    if (file == FileState::unreadable) {
        // Unreadable whoever runs it: a path through a file fails with ENOTDIR, as a denied
        // open does, with no file opened.
        std::ofstream(home.chatDB.parent_path() / "blocked") << "";
        home.chatDB = home.chatDB.parent_path() / "blocked" / "chat.db";
    }
    home.access.start();
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadMilliseconds();
        if (file == FileState::readable) {
            // A grant ends the poll: each round is the access page coming back to a poll.
            home.access.reset();
            home.access.cancelPolling();
            home.access.start();
        } else {
            home.scheduler.advance(1.0);
        }
        cpu += threadMilliseconds() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AccessPoll)->ArgName("file")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The main window's stand-in: the window background at 1120 × 740 holding one screen.
std::unique_ptr<QWidget> windowOf(std::unique_ptr<QWidget> screen)
{
    class Window : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), Color::windowBackground().resolved(this));
        }
    };
    auto window = std::make_unique<Window>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (screen)
        layout->addWidget(screen.release());
    window->resize(1120, 740);
    return window;
}

struct Frames {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// One frame: `change` (a click, or nothing), then the animations and the pictures 16 ms on
// and everything that asked to be painted painted.
template <class Change>
void frame(Frames& frames, shots::StillClock& animations, Home& home, Change&& change)
{
    const double wall = wallMilliseconds();
    const double cpu = threadMilliseconds();
    change();
    QCoreApplication::processEvents();
    animations.advance(16);
    home.sceneClock.advance(0.016);
    QCoreApplication::processEvents();
    frames.wall.push_back(wallMilliseconds() - wall);
    frames.cpu.push_back(threadMilliseconds() - cpu);
    // What the application's event loop deletes between frames.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void BM_PageChangeFrames(benchmark::State& state)
{
    Home home;
    // Without the illustrations: what the pages' own widgets cost.
    if (state.range(0) == 0)
        home.services.scenes = {};
    // Frames from one click to the next.
    const int gap = static_cast<int>(state.range(1));
    auto* flow = new SetupFlow(SetupMode::firstRun, *home.model, home.services);
    std::unique_ptr<QWidget> window = windowOf(std::unique_ptr<QWidget>(flow));
    window->show();
    QCoreApplication::processEvents();
    auto* animations = new shots::StillClock;
    animations->setParent(window.get());
    Motion::setInstant(false);
    const auto settle = [&] {
        for (int i = 0; i < 90; ++i) {
            animations->advance(16);
            home.sceneClock.advance(0.016);
            QCoreApplication::processEvents();
        }
    };
    settle();
    SetupNavigation& nav = flow->navigation();
    const std::vector<int> moves{+1, +1, -1, -1};  // welcome → ask → terms, and back
    // Work the flow does ahead of the next click while the page on screen stands still (a
    // page built and kept hidden, pictures of the page on screen taken) is counted apart.
    std::set<QObject*> pages;
    bool pictured = false;
    const auto workedAhead = [&] {
        bool worked = false;
        for (auto* page : flow->findChildren<OnboardingScaffold*>(Qt::FindDirectChildrenOnly))
            worked |= pages.insert(page).second && !page->isVisible();
        const bool now = flow->scaffold()->partsPictured();
        worked |= now && !pictured;
        pictured = now;
        return worked;
    };
    workedAhead();
    Frames clicks;
    Frames frames;
    Frames paused;
    Frames ahead;
    // The first frames after a click, in which a page not yet built is finished and starts
    // its slide.
    Frames start;
    // Frames from a click until the flow has done all its work ahead (pictured the page).
    std::vector<double> ready;
    int heroHeight = 0;
    for (auto _ : state) {
        for (const int move : moves) {
            frame(clicks, *animations, home, [&] { nav.go(move); });
            workedAhead();
            bool readyYet = false;
            for (int i = 0; i < gap; ++i) {
                if (!readyYet && flow->scaffold()->partsPictured()) {
                    readyYet = true;
                    ready.push_back(16.0 * i);
                }
                Frames& into = i < 75 ? frames : paused;
                frame(into, *animations, home, [] {});
                if (i < 3) {
                    start.wall.push_back(into.wall.back());
                    start.cpu.push_back(into.cpu.back());
                }
                if (workedAhead()) {
                    ahead.wall.push_back(into.wall.back());
                    ahead.cpu.push_back(into.cpu.back());
                    into.wall.pop_back();
                    into.cpu.pop_back();
                }
            }
            heroHeight = std::max(heroHeight, flow->scaffold()->heroHeight());
        }
    }
    Motion::setInstant(true);
    state.counters["clicks"] = static_cast<double>(clicks.wall.size());
    state.counters["click_median_ms"] = percentile(clicks.wall, 0.5);
    state.counters["click_worst_ms"] = percentile(clicks.wall, 1.0);
    state.counters["click_median_cpu_ms"] = percentile(clicks.cpu, 0.5);
    state.counters["click_worst_cpu_ms"] = percentile(clicks.cpu, 1.0);
    state.counters["start_worst_cpu_ms"] = percentile(start.cpu, 1.0);
    state.counters["frames"] = static_cast<double>(frames.wall.size());
    state.counters["median_ms"] = percentile(frames.wall, 0.5);
    state.counters["p95_ms"] = percentile(frames.wall, 0.95);
    state.counters["worst_ms"] = percentile(frames.wall, 1.0);
    state.counters["median_cpu_ms"] = percentile(frames.cpu, 0.5);
    state.counters["p95_cpu_ms"] = percentile(frames.cpu, 0.95);
    state.counters["worst_cpu_ms"] = percentile(frames.cpu, 1.0);
    state.counters["over_16ms"] = static_cast<double>(
        std::count_if(frames.wall.begin(), frames.wall.end(), [](double ms) { return ms > 16; }));
    state.counters["paused_worst_ms"] = percentile(paused.wall, 1.0);
    state.counters["paused_median_cpu_ms"] = percentile(paused.cpu, 0.5);
    state.counters["paused_worst_cpu_ms"] = percentile(paused.cpu, 1.0);
    state.counters["ahead"] = static_cast<double>(ahead.wall.size());
    state.counters["ahead_median_ms"] = percentile(ahead.wall, 0.5);
    state.counters["ahead_worst_ms"] = percentile(ahead.wall, 1.0);
    state.counters["ahead_worst_cpu_ms"] = percentile(ahead.cpu, 1.0);
    // Every frame of the run, whatever it did: what the person sees.
    std::vector<double> every;
    for (const Frames* part : {&clicks, &frames, &paused, &ahead})
        every.insert(every.end(), part->cpu.begin(), part->cpu.end());
    state.counters["all_median_cpu_ms"] = percentile(every, 0.5);
    state.counters["all_worst_cpu_ms"] = percentile(every, 1.0);
    state.counters["all_over_16ms_cpu"] = static_cast<double>(
        std::count_if(every.begin(), every.end(), [](double ms) { return ms > 16; }));
    state.counters["hero_pt"] = heroHeight;
    state.counters["ready"] = static_cast<double>(ready.size());
    state.counters["ready_median_ms"] = percentile(ready, 0.5);
    state.counters["ready_worst_ms"] = percentile(ready, 1.0);
}
BENCHMARK(BM_PageChangeFrames)
    ->ArgNames({"scenes", "gap"})
    ->Args({1, 200})
    ->Args({1, 110})
    ->Args({1, 75})
    ->Args({1, 45})
    ->Args({1, 20})
    ->Args({0, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

enum class Shown { emptyWindow, gateOverEmptyScreen, setupFlow };

// From nothing to a painted window: the window made, shown, laid out and painted once.
void BM_FirstPaint(benchmark::State& state)
{
    const auto shown = static_cast<Shown>(state.range(0));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Home home;
        if (shown == Shown::gateOverEmptyScreen) {
            home.model->completeWelcome();
            home.model->acceptLegal();
            home.model->setPhase(ModelPhase::of(Kind::noDatabase));
        }
        state.ResumeTiming();
        const double before = threadMilliseconds();
        std::unique_ptr<FirstRunGate> gate;
        std::unique_ptr<QWidget> window;
        if (shown == Shown::emptyWindow) {
            window = windowOf(nullptr);
        } else {
            gate = std::make_unique<FirstRunGate>(*home.model, home.services);
            window = windowOf(std::unique_ptr<QWidget>(gate->wrap(std::make_unique<QWidget>())));
        }
        window->show();
        QCoreApplication::sendPostedEvents();
        window->repaint();
        cpu += threadMilliseconds() - before;
        state.PauseTiming();
        window.reset();
        gate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirstPaint)
    ->ArgName("shown")
    ->Arg(static_cast<int>(Shown::emptyWindow))
    ->Arg(static_cast<int>(Shown::gateOverEmptyScreen))
    ->Arg(static_cast<int>(Shown::setupFlow))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Motion::setInstant(true);
    setSystemColorScheme(ColorScheme::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
