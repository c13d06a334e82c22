/*
 * Turns a request to close a window into one outcome and carries it out. situation() reduces the
 * widget and the model to flags, decide() chooses from those flags alone, and act() applies the
 * choice and reports whether the window itself should go. run() then closes the window, while
 * allowsClose() only hands that answer back to its caller.
 */
#include "app/shell/CloseKeyWindow.h"

#include "app/model/AppModel.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OverlayHost.h"

#include <QApplication>

namespace ostrel {

CloseKeyWindow::Outcome CloseKeyWindow::decide(const Situation& situation)
{
    if (!situation.hasKeyWindow)
        return Outcome::nothing;
    // Tested before exporting, so quitting closes the window even while files are being written.
    if (!situation.sheetUp || situation.quitting)
        return Outcome::closeWindow;
    if (situation.exporting)
        return Outcome::beep;
    // Dismissing only clears the model's active sheet, so a sheet known only from the layer gets a
    // beep.
    return situation.modelSheet ? Outcome::dismissSheet : Outcome::beep;
}

CloseKeyWindow::Situation CloseKeyWindow::situation(const QWidget* window, const AppModel& model, bool quitting)
{
    Situation situation;
    situation.hasKeyWindow = window != nullptr;
    situation.quitting = quitting;
    // Null and any other kind of window both stop here with no sheet flags set: decide() then
    // gives nothing for null and closeWindow for the other.
    const auto* main = qobject_cast<const MainWindow*>(window);
    if (main == nullptr)
        return situation;
    const bool layerShows = main->content() != nullptr && main->content()->sheetHost() != nullptr &&
                            main->content()->sheetHost()->content() != nullptr;
    situation.modelSheet = model.activeSheet().has_value();
    situation.sheetUp = layerShows || situation.modelSheet;
    const auto& bulk = model.bulk().phase();
    situation.exporting = bulk && bulk->progressValue() != nullptr;
    return situation;
}

namespace {

// Handles the sheet part of the outcome; true when the window itself should close.
bool act(CloseKeyWindow::Outcome outcome, AppModel& model, const std::function<void()>& beep)
{
    switch (outcome) {
    case CloseKeyWindow::Outcome::nothing: return false;
    case CloseKeyWindow::Outcome::beep:
        if (beep)
            beep();
        return false;
    case CloseKeyWindow::Outcome::dismissSheet: model.setActiveSheet(std::nullopt); return false;
    case CloseKeyWindow::Outcome::closeWindow: return true;
    }
    return false;
}

}  // namespace

void CloseKeyWindow::run(AppModel& model, const std::function<void()>& beep)
{
    QWidget* window = QApplication::activeWindow();
    if (act(decide(situation(window, model)), model, beep))
        window->close();
}

bool CloseKeyWindow::allowsClose(QWidget* window, AppModel& model, bool quitting, const std::function<void()>& beep)
{
    return act(decide(situation(window, model, quitting)), model, beep);
}

}  // namespace ostrel
