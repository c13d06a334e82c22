#pragma once

// The menu bar's commands: one QAction per item, shared by every window (the main window
// shows them in its menu bar; the Help and Settings windows carry them for their keys).
// Titles and enabled states come from MenuState, recomputed whenever an input changes;
// only the actions whose item changed are touched. Each action tests its item again when
// it runs, since a key can arrive before the state caught up.

#include "app/shell/MenuState.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QWidget;

namespace ostrel {

class AppModel;
class MainWindow;
class Settings;
class UndoMenuState;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Brings the main window forward, or opens one.
        std::function<void()> showMain;
        std::function<void()> showHelp;
        std::function<void()> showSettings;
        std::function<void()> closeSettings;
        std::function<void()> quit;
        // A view setting was written (the inspector); the windows apply it.
        std::function<void()> viewSettingsChanged;
        // Toggles the Quick Copy panel through the shared trigger gate; none: disabled.
        std::function<void()> quickCopy;
        // Whether the Quick Copy key can be had in this session; none: it can.
        std::function<bool()> quickCopyKeyWorks;
        // Whether a guided tour step is on screen; none: never.
        std::function<bool()> tourStepShowing;
        // Whether the What's New sheet can be shown; none: it cannot.
        std::function<bool()> whatsNewAvailable;
        std::function<bool()> canCheckForUpdates;
        std::function<void()> checkForUpdates;
        // Opens an address in the desktop's browser; none: QDesktopServices.
        std::function<void(const QUrl&)> openUrl;
        // The system's beep; none: QApplication::beep.
        std::function<void()> beep;
        // The open windows the Window menu lists (main and Settings, never Help), and how
        // one is brought forward.
        std::function<QList<QWidget*>()> windows;
        std::function<void(QWidget*)> raise;
        // Shows "About Ostrel"; none: a small message box.
        std::function<void()> about;
    };

    MenuCommands(AppModel& model, Settings& settings, UndoMenuState& undo, Hooks hooks, QObject* parent = nullptr);
    ~MenuCommands() override;

    QAction* action(MenuCommand command) const { return actions_[static_cast<std::size_t>(command)]; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    // Every action that has a shortcut, for a window to carry.
    QList<QAction*> shortcutActions() const;

    // The keys of each item, the first one shown beside it.
    static QList<QKeySequence> shortcuts(MenuCommand command);

    // Fills the window's menu bar with the menus and follows its published entry points.
    void attach(QMainWindow* window);

    // Reads the inputs again and applies what changed.
    void refresh();
    // Shows the given state, touching only the actions whose item differs from the one
    // shown; the next refresh reads the inputs again.
    void apply(const MenuState& next);
    MenuInputs currentInputs() const;
    const MenuState& state() const { return state_; }
    // How many action properties were written so far.
    int actionWrites() const { return actionWrites_; }

    // Runs an item's action as a choice of the item would.
    void run(MenuCommand command);

private:
    QAction* makeAction(MenuCommand command);
    void fillWindowMenu(QMenu* menu, QAction* tail);
    void forgetSpokenItemsWhenGone(QMenu* menu);
    void watchModel();
    // The focused main window's sidebar (its split page's first column), if any.
    static QWidget* focusedSidebar();
    // Steps run by the items, per menu.
    void runFile(MenuCommand command);
    void runEdit(MenuCommand command);
    void runView(MenuCommand command);
    void runConversation(MenuCommand command);
    void runHelp(MenuCommand command);
    void runOnFocused(MenuCommand command);
    // The outputs among the commands that act on the page (MenuState::actsOnPage): they wait
    // only for the page of a conversation just opened.
    static bool outputCommand(MenuCommand command);
    void showMain();

    AppModel& model_;
    Settings& settings_;
    UndoMenuState& undoState_;
    Hooks hooks_;
    std::array<QAction*, menuCommandCount> actions_{};
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QActionGroup* modes_ = nullptr;
    MenuState state_;
    bool applied_ = false;
    int actionWrites_ = 0;
};

}  // namespace ostrel
