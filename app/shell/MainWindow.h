#pragma once

// The main window: "Ostrel", 1120 by 740 at first, never smaller than 820 (1080 with the
// inspector) by 520, its in-window menu bar above the root view. It has its own undo stack
// and publishes its entry points for the menu commands while it is the active window.
// Closing it deletes it; the next one starts the model again.

#include "app/shell/MainWindowActions.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QUndoStack;

namespace ostrel {

class ContentView;
class OstrelApp;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1120, 740};
    static constexpr int minimumWidth = 820;
    static constexpr int minimumWidthWithInspector = 1080;
    static constexpr int minimumHeight = 520;
    // The title of the bare title bar while the conversations load: blank to the eye, yet not
    // empty, which the window systems would fill with the application's name.
    static constexpr const char* bareTitle = " ";

    MainWindow(ContentView* content, QUndoStack* undoStack);

    using QMainWindow::show;
    // Brings the main window forward: restores a minimized one, raises one behind another
    // window, or opens a new one when none is open.
    static MainWindow* show(OstrelApp& app);

    void setShowInspector(bool shown);
    ContentView* content() const { return content_; }
    QUndoStack* undoStack() const { return undoStack_; }

    void setActions(MainWindowActions actions)
    {
        actions_ = std::move(actions);
        emit actionsChanged();
    }
    // Asked before the window closes by any means; false keeps it open (a sheet is up).
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
    // The entry points of the active main window; nothing while another window is active.
    static std::optional<MainWindowActions> focusedActions();

signals:
    // Once, the first time the window comes on screen.
    void firstShown();
    // The page published new entry points.
    void actionsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the content's title and names the window for screen readers.
    void showTitle(const QString& title);

    ContentView* content_;
    QUndoStack* undoStack_;
    MainWindowActions actions_;
    std::function<bool()> closeGuard_;
    bool shown_ = false;
    // The width the inspector widened the window from, and to.
    struct Widened {
        int from = 0;
        int to = 0;
    };
    std::optional<Widened> widened_;
};

}  // namespace ostrel
