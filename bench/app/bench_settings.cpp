// The Settings window on the offscreen platform: the first open (the window made, every
// tab built with its previews, shown and painted once) and a switch of the Transcript tab
// to its repainted preview (the model's setter, the sample rendered again, the changed
// lines laid out and the tab painted). Targets: first open under 200 ms, a switch to its
// preview within one 16 ms frame.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/shell/PreferencesView.h"
#include "app/shell/SettingsWindow.h"
#include "app/style/Motion.h"
#include "app/style/Switch.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

struct Home {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    Pools pools;
    TimerScheduler scheduler{QCoreApplication::instance(), pools};
    std::unique_ptr<AppModel> model;

    Home()
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        setup.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        model = std::make_unique<AppModel>(std::move(setup));
    }
};

void BM_SettingsFirstOpen(benchmark::State& state)
{
    Home home;
    for (auto _ : state) {
        SettingsWindow window(*home.model, home.settings);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SettingsFirstOpen)->Unit(benchmark::kMillisecond);

void BM_SwitchToRepaintedPreview(benchmark::State& state)
{
    Home home;
    home.settings.setString("prefs.selectedTab", "transcript");
    SettingsWindow window(*home.model, home.settings);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    Switch* events = window.preferences()->modelSwitch(QStringLiteral("Show who joined or left"));
    QWidget* tab = window.preferences()->currentWidget();
    QImage target(tab->size(), QImage::Format_ARGB32_Premultiplied);
    tab->render(&target);
    for (auto _ : state) {
        events->click();
        QCoreApplication::processEvents();
        tab->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SwitchToRepaintedPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Lines come and go at once: the frame measured is the one the change lands in.
    Motion::setInstant(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
