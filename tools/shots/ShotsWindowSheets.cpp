// The main window's sheets and its sensitive-data warning as they sit over the ready page, at
// the window's default size or at the size asked for with --size: whether each one fits the
// window shows only here.

#include "tools/shots/MainWindowShot.h"
#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/documents/BulkExportDriver.h"
#include "app/model/AppModel.h"
#include "app/paper/TrayScenes.h"
#include "app/platform/Pools.h"
#include "app/shell/ContentView.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OverlayHost.h"
#include "app/tour/WhatsNew.h"
#include "app/tour/WhatsNewSheet.h"

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ostrel::shots {

namespace {

// A ready home of its own, so that the warning's flagged items and waiting copy never reach
// the pictures of the plain page.
struct SheetsHome : GeneratedHome<StillScheduler> {
    SheetsHome() : GeneratedHome(7, 14, 4, 4000)
    {
        setUpBefore(*model);
        pools.settle();
        if (!model->conversations().empty()) {
            model->select(model->conversations().front().id);
            pools.settle();
        }
    }

    static SheetsHome& shared()
    {
        static SheetsHome instance;
        return instance;
    }
};

// What a sheet picture keeps alive as long as its window: Export All's own driver and the
// clock of its illustration.
struct SheetParts {
    PictureClock scenes;
    Pools pools;
    BulkExportDriver driver{pools, nullptr, [] { return Date{1'773'511'320.0}; }};
};

std::unique_ptr<QWidget> sheetsWindow(const ShotContext& context)
{
    SheetsHome& home = SheetsHome::shared();
    return mainWindow(context, *home.model, home.scheduler, ModelPhase::of(ModelPhase::Kind::ready));
}

std::unique_ptr<QWidget> whatsNewOverPage(const ShotContext& context)
{
    auto window = sheetsWindow(context);
    auto* shown = static_cast<MainWindow*>(window.get());
    shown->content()->sheetHost()->present(
        std::make_unique<WhatsNewSheet>(*SheetsHome::shared().model, WhatsNew::items(true, true)));
    return window;
}

std::unique_ptr<QWidget> exportAllOverPage(const ShotContext& context)
{
    auto window = sheetsWindow(context);
    auto parts = std::make_shared<SheetParts>();
    auto sheet = std::make_unique<BulkExportSheet>(
        parts->driver, BulkExportSheet::Hooks{.makeScene = [parts](bool filing) -> QWidget* {
            return new ExportScene(parts->scenes, BulkExportSheet::sceneHeight, filing);
        }});
    sheet->showPhase(BulkExportDriver::Phase::pickFormat());
    static_cast<MainWindow*>(window.get())->content()->sheetHost()->present(std::move(sheet));
    // The sheet goes with the window, before the driver and the clock it uses.
    QObject::connect(window.get(), &QObject::destroyed, [parts] {});
    return window;
}

std::unique_ptr<QWidget> warningOverPage(const ShotContext& context)
{
    AppModel& model = *SheetsHome::shared().model;
    Transcript::RenderResultBuilder flagged;
    flagged.addHighlightMark({{0, 4}, SecretCategory::password});
    model.setRenderedResult(std::make_shared<const Transcript::RenderResult>(flagged.finish()));
    model.setPendingExport(PendingExport::copy());
    auto window = sheetsWindow(context);
    // The next picture of the home begins without the waiting copy.
    QObject::connect(window.get(), &QObject::destroyed, [&model] { model.setPendingExport(std::nullopt); });
    return window;
}

const Registration whatsNewShot{Screen{"window-whats-new", "What's New over the ready window", whatsNewOverPage}};
const Registration exportAllShot{Screen{"window-export-all", "Export All's format list over the ready window", exportAllOverPage}};
const Registration warningShot{
    Screen{"window-warning", "the sensitive-data warning for a copy over the ready window", warningOverPage}};

}  // namespace

}  // namespace ostrel::shots
