#pragma once

// The application's main window as the pictures make it: with the setup services the
// application installs for every main window and its menu bar, over a model and scheduler
// that the picture owns.

#include "tools/shots/Screen.h"

#include "app/model/AppModel.h"
#include "app/platform/Scheduler.h"
#include "app/shell/MainWindow.h"

#include <QSize>

#include <memory>

namespace ostrel::shots {

// A user who has been through the welcome and agreed to the terms: the window shows the
// phase's own screen, not first-run setup over it.
void setUpBefore(AppModel& model);

// The main window over `model` in `phase`, its views running on `scheduler`; the access
// page is asked for when `accessNeeded`.
std::unique_ptr<MainWindow> mainWindow(const ShotContext& context, AppModel& model, Scheduler& scheduler,
                                       const ModelPhase& phase, QSize size = MainWindow::defaultSize,
                                       bool accessNeeded = false);

}  // namespace ostrel::shots
