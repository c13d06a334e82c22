#pragma once

// The owner of everything that lives as long as the process, beside the model: the icon
// and updater controllers, the windows (main, Help, Settings; each single, deleted on
// close), the tray item, the rule for quitting, the hooks run when a main window comes on
// screen and when the application becomes active, and the answers to later `ostrel`
// processes.

#include "app/model/CopyQueue.h"
#include "app/platform/linux/InstanceMessage.h"
#include "app/shell/AppIconController.h"
#include "app/shell/TriggerGate.h"
#include "app/shell/UpdaterController.h"
#include "app/shell/ViewSettings.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ostrel {

class AppModel;
class DesktopSettings;
class Feedback;
class HelpWindow;
class IntentCommands;
class LabelAnnouncer;
class MainView;
class MainWindow;
class MenuBarItem;
class MenuCommands;
class QuickCopyController;
class Scheduler;
class Settings;
class SettingsWindow;
class TrayHostWatch;
class UndoMenuState;

class OstrelApp : public QObject {
    Q_OBJECT
public:
    struct Services {
        AppModel& model;
        Settings& settings;
        Scheduler& scheduler;
        Feedback& feedback;
        // The desktop portal's settings; none: the appearance comes from the palette.
        const DesktopSettings* desktop = nullptr;
        // Whether a tray exists; none: the tray watch's answer, else Qt's.
        std::function<bool()> trayAvailable;
        // Tells when a tray comes or goes; none: the tray is asked about only as the
        // settings change.
        TrayHostWatch* trayHost = nullptr;
        // Where the model's announcements go; none: nowhere.
        LabelAnnouncer* announcer = nullptr;
    };
    // A command of a later `ostrel` process ("copy", "open"…), given the rest of its
    // arguments and its working folder.
    using Command = std::function<InstanceReply(const QStringList& arguments, const QString& cwd)>;

    // The address of the maker's support page.
    static const QUrl& supportURL();

    explicit OstrelApp(Services services, QObject* parent = nullptr);
    ~OstrelApp() override;

    // The launch steps after the model, then the tray and the first main window.
    void launch();

    // The main-window opener: restores, raises or makes the main window.
    MainWindow* showMain();
    HelpWindow* showHelp();
    SettingsWindow* showSettings();
    MainWindow* mainWindow() const;
    HelpWindow* helpWindow() const;
    SettingsWindow* settingsWindow() const;

    // Reads the view settings again and applies them: each window's scheme, the icon, the
    // tray item, the quit rule and the main window's minimum width. Whoever writes one of
    // them calls this.
    void viewSettingsChanged();
    // The desktop's appearance may have changed (the portal said so).
    void desktopAppearanceChanged();
    // The application became active, or stopped being; the first value only is recorded.
    void applicationStateChanged(Qt::ApplicationState state);

    // The answer to a later `ostrel`: no arguments shows the main window.
    InstanceReply handle(const InstanceRequest& request);
    void addCommand(const QString& name, Command command);

    // The last window closing quits the application only while the tray item is hidden.
    bool quitsOnLastWindowClosed() const;
    MenuBarItem* menuBarItem() const { return menuBarItem_.get(); }
    AppIconController& iconController() { return iconController_; }
    UpdaterController& updater() { return updater_; }
    TriggerGate& quickCopyGate() { return quickCopyGate_; }
    // Quick Copy, made when the first main window comes on screen; none before.
    QuickCopyController* quickCopy() const { return quickCopy_.get(); }
    // The menu commands every window carries, and the Undo and Redo state they show.
    MenuCommands& menuCommands() { return *menus_; }
    UndoMenuState& undoMenu() { return *undoMenu_; }
    void quit();

    // ---- The command line's actions and the background instance
    using Reply = std::function<void(InstanceReply)>;
    // A command that answers once its work has ended.
    using AsyncCommand = std::function<void(const QStringList& arguments, const QString& cwd, Reply reply)>;
    // The answer to a later `ostrel`, given through `reply` when it is ready.
    void respond(const InstanceRequest& request, Reply reply);
    void addAsyncCommand(const QString& name, AsyncCommand command);
    // Started for a command-line action: no window at launch, and the process ends once it
    // no longer owns the clipboard, shows no window or tray icon and answers no command.
    void setBackground(bool background) { background_ = background; }
    bool isBackground() const { return background_; }
    // Told when a background instance decides to quit, before it does, in the same step:
    // whoever serves the later `ostrel` stops accepting requests then, so that none is
    // taken by an instance that will not carry it out.
    void setRetiring(std::function<void()> retiring) { retiring_ = std::move(retiring); }

signals:
    // A new main window exists; its content is in place and it is not yet shown.
    void mainWindowCreated(MainWindow* window);
    // A main window's ready page was made.
    void mainViewCreated(MainView* page);

private:
    void mainWindowShown(MainWindow* window);
    QWidget* makePromptsTab();
    void applyScheme(QWidget* window) const;
    // Tips are windows of their own that Qt draws with a palette of their own: they take the
    // scheme the theme gives the application's windows.
    void applyTipScheme() const;
    void applyMenuBarItem();
    bool systemIsDark() const;
    // Hooks of features that come later, in the order they run.
    void configureTips();
    void attachTips(MainWindow* window);
    void removeDragOutFolder();
    void configureQuickCopy(MainWindow* window);
    void quickCopyFromCommandLine();
    void configureHelpOpener();
    void makeMenus();

    Services services_;
    AppIconController iconController_;
    UpdaterController updater_;
    TriggerGate quickCopyGate_;
    std::optional<ColorScheme> desktopPaletteScheme_;
    std::unique_ptr<QuickCopyController> quickCopy_;
    std::unique_ptr<MenuBarItem> menuBarItem_;
    std::unique_ptr<UndoMenuState> undoMenu_;
    std::unique_ptr<MenuCommands> menus_;
    QPointer<MainWindow> main_;
    QPointer<HelpWindow> help_;
    QPointer<SettingsWindow> settings_;
    std::optional<Qt::ApplicationState> state_;
    std::map<QString, Command> commands_;
    // Within quit(): the windows close whatever sheet is over them.
    bool quitting_ = false;

    // ---- The command line's actions and the background instance
    void configureCommandLine();
    // Quits a background instance that has no reason left to run, a moment after the
    // last answer so that it is written out.
    void reviewBackgroundLife();
    std::map<QString, AsyncCommand> asyncCommands_;
    std::unique_ptr<IntentCommands> intentCommands_;
    // The panel's copies and the command line's run one at a time.
    std::shared_ptr<CopyQueue> copies_ = std::make_shared<CopyQueue>();
    bool background_ = false;
    // Until its first request arrives a background instance waits for it (a minute at most).
    bool awaitingFirst_ = true;
    int answersPending_ = 0;
    std::function<void()> retiring_;
};

}  // namespace ostrel
