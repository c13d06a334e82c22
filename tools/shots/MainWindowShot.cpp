#include "tools/shots/MainWindowShot.h"

#include "tools/shots/ShotModel.h"

#include "app/model/DatabaseAccess.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupServices.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainView.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/ShellPalette.h"
#include "app/shell/UndoMenuState.h"

#include <QObject>
#include <QUndoStack>

namespace ostrel::shots {

namespace {

// The setup services the application installs for every main window, for the setup and
// database screens it may show: the illustrations stand still, the probe keeps saying no.
struct AccessSetup {
    DatabaseAccess needed;
    StillScheduler scheduler;
    FullDiskAccess access{scheduler, needed, [] { return MessagesAccess::AccessProbe::denied; }};
    SetupServices services{.scheduler = scheduler, .access = access, .scenes = SetupScenes::paper(scheduler)};
};

// The menu bar the application gives its main window, its commands acting on the window's model.
struct WindowMenus {
    explicit WindowMenus(AppModel& model) : commands(model, model.defaults(), undo, {}) {}

    UndoMenuState undo{{}, false};
    MenuCommands commands;
};

}  // namespace

void setUpBefore(AppModel& model)
{
    model.completeWelcome();
    model.acceptLegal();
}

std::unique_ptr<MainWindow> mainWindow(const ShotContext& context, AppModel& model, Scheduler& scheduler,
                                       const ModelPhase& phase, QSize size, bool accessNeeded)
{
    auto setup = std::make_shared<AccessSetup>();
    setup->needed.setNeeded(accessNeeded);
    SetupServices* before = SetupServices::installed();
    SetupServices::install(&setup->services);
    model.setPhase(phase);
    auto* undoStack = new QUndoStack;
    auto* content = new ContentView(model, [&model, &scheduler, undoStack] {
        return std::make_unique<MainView>(model, scheduler, undoStack, MainView::Hooks{});
    });
    auto window = std::make_unique<MainWindow>(content, undoStack);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto menus = std::make_shared<WindowMenus>(model);
    menus->commands.attach(window.get());
    applyWindowScheme(window.get(), context.scheme);
    window->resize(context.windowSize.value_or(size));
    SetupServices::install(before);
    // The screens keep their services, and the bar its commands, as long as the window lives.
    QObject::connect(window.get(), &QObject::destroyed, [setup, menus] {});
    return window;
}

}  // namespace ostrel::shots
