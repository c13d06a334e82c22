// The menu bar's upkeep, on the offscreen platform:
//   - working out the menu state from its inputs after one input changed (target: well
//     under 50 µs);
//   - applying a changed state to the actions, and an unchanged one, which must touch no
//     action (reported as the counter "writes");
//   - the Undo menu's look at the focus and the window's stack after an event (target:
//     under 5 µs).

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/UndoMenuState.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

// Takes the place of a real timer scheduler: a function passed to schedule is dropped without
// being kept or run, so no delayed work fires during a measurement.
class IdleScheduler final : public Scheduler {
public:
    SteadyClock& clock() override { return SteadyClock::system(); }
    // A fixed date, so whatever is worked out from it is the same in each run.
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    Handle schedule(Duration, std::function<void()>) override { return Handle(std::make_shared<std::atomic<bool>>(true)); }
};

// A model that is never started: the commands need one to exist.
struct Model {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    IdleScheduler scheduler;
    Pools pools;
    // Declared last, so it is destroyed first, while the settings, stores and pools its setup was
    // made from still exist.
    std::unique_ptr<AppModel> model;

    Model()
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        setup.region = "US";
        model = std::make_unique<AppModel>(std::move(setup));
    }
};

MenuInputs openConversation()
{
    MenuInputs in;
    in.phase = ModelPhase::Kind::ready;
    in.hasRecords = true;
    in.targetName = "ChatGPT";
    in.onboardingComplete = true;
    in.window = MenuInputs::Window{.canFind = true, .find = true, .searchConversations = true};
    return in;
}

void BM_MenuStateAfterAChange(benchmark::State& state)
{
    MenuInputs in = openConversation();
    for (auto _ : state) {
        // Flipping one input makes each pass compute from a state that differs from the one
        // before.
        in.isRefreshing = !in.isRefreshing;
        MenuState computed = MenuState::of(in);
        benchmark::DoNotOptimize(computed);
    }
}
BENCHMARK(BM_MenuStateAfterAChange);

// With the argument 1 the two states alternate; with 0 the state already applied is applied again.
void BM_MenuApply(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    Model model;
    UndoMenuState undo({}, false);
    MenuCommands commands(*model.model, model.settings, undo, {});
    // Cuts the application object's signals off from the commands, so none of them can run a slot
    // there while apply is timed.
    QObject::disconnect(qApp, nullptr, &commands, nullptr);
    MenuInputs in = openConversation();
    const MenuState first = MenuState::of(in);
    in.heroIsSave = true;
    in.isRefreshing = true;
    const MenuState second = MenuState::of(in);
    // Applied before the count is read, so the first filling of the actions is not counted as
    // writes.
    commands.apply(first);
    const int before = commands.actionWrites();
    bool flip = false;
    for (auto _ : state) {
        // When changing, the first timed pass applies second, the next one first, and so on;
        // otherwise flip stays false.
        flip = changing ? !flip : flip;
        commands.apply(flip ? second : first);
    }
    // A total over all passes, not a rate: 3 writes in each of 1,000 passes would show as 3000.
    state.counters["writes"] = commands.actionWrites() - before;
}
BENCHMARK(BM_MenuApply)->Arg(1)->ArgName("changing");
BENCHMARK(BM_MenuApply)->Arg(0)->ArgName("changing");

void BM_UndoRefresh(benchmark::State& state)
{
    QWidget window;
    auto* stack = new QUndoStack(&window);
    // The stack takes ownership of the command, and holding one gives it something to undo.
    stack->push(new QUndoCommand(QStringLiteral("Redact")));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    window.show();
    window.activateWindow();
    // Handles the pending show and activation events now, so they stay out of the timed loop.
    QApplication::processEvents();
    UndoMenuState undo({}, false);
    for (auto _ : state)
        undo.refresh();
}
BENCHMARK(BM_UndoRefresh);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application is constructed, which is when Qt chooses its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
