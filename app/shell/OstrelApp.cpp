#include "app/shell/OstrelApp.h"

#include "app/documents/TranscriptFile.h"
#include "app/shell/AppIcons.h"
#include "app/shell/BackgroundLife.h"
#include "app/shell/CloseKeyWindow.h"
#include "app/shell/ContentView.h"
#include "app/shell/HelpWindow.h"
#include "app/shell/LabelAnnouncer.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/MenuHelpKeys.h"
#include "app/shell/PromptPlacementPreview.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/SettingsRules.h"
#include "app/shell/TrayHostWatch.h"
#include "app/shell/ShellPalette.h"
#include "app/shell/UndoMenuState.h"

#include "app/intents/AppModelIntents.h"
#include "app/intents/IntentCommands.h"
#include "app/intents/IntentHost.h"
#include "app/model/AppModel.h"
#include "app/page/PageHelp.h"
#include "app/platform/hotkey/HotKeySession.h"
#include "app/platform/hotkey/portal/PortalHotKey.h"
#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"
#include "app/shell/PreferencesView.h"
#include "app/platform/hotkey/xcb/XcbCompositor.h"
#include "app/platform/hotkey/xcb/XcbHotKey.h"
#include "app/quickcopy/QuickCopyController.h"
#include "app/quickcopy/QuickCopyShortcut.h"
#include "app/quickcopy/QuickCopyTray.h"
#include "app/reading/TranscriptDetail.h"
#include "app/paper/TrayScenes.h"
#include "app/platform/Scheduler.h"
#include "app/platform/WindowActivation.h"
#include "app/prompts/PromptsSettingsView.h"
#include "app/setup/PrivacyLine.h"
#include "app/style/BrandFont.h"
#include "app/style/DesktopSettings.h"
#include "app/style/Feedback.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"
#include "app/tour/OstrelTips.h"
#include "app/tour/TipsHookup.h"
#include "app/tour/TourController.h"
#include "app/tourcore/HelpLink.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>

#include <utility>

namespace ostrel {

// Whether the Quick Copy key works, is taken, or can be had by no application in this session.
static ShortcutState quickCopyShortcutNow()
{
    return shortcutState(QuickCopyShortcut::works(), hotKeySession(Environment::process()) == HotKeySession::wayland);
}

// Whether the key can be had from any app, which the menus' rows show it only then: the same
// decision that shows its key caps in Settings and the tour.
static bool quickCopyKeyWorks()
{
    return !quickCopyKeyCaps(quickCopyShortcutNow()).isEmpty();
}

OstrelApp::OstrelApp(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      iconController_([](bool dark) { QApplication::setWindowIcon(dark ? AppIcons::dark() : AppIcons::standard()); },
                      [this] { return systemIsDark(); }),
      quickCopyGate_(services_.scheduler.clock())
{
    if (!services_.trayAvailable && services_.trayHost != nullptr)
        services_.trayAvailable = [host = services_.trayHost] { return host->present(); };
    else if (!services_.trayAvailable)
        services_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // A tray that starts after the application (a panel restarted, a shell extension
    // turned on) gets the icon as it comes.
    // The texts that tell how to reach Quick Copy name the tray icon only where there is a tray.
    QuickCopyTray::setSource(services_.trayAvailable);
    if (services_.trayHost != nullptr)
        connect(services_.trayHost, &TrayHostWatch::changed, this, [this] {
            applyMenuBarItem();
            TourController::shared().quickCopy().trayAvailable = services_.trayAvailable();
            if (settings_)
                settings_->preferences()->refreshGeneral();
        });
    makeMenus();
    configureCommandLine();
    // The help, the tips and What's New name the keys these menus bind.
    HelpKeys::install(MenuHelpKeys::resolver(*menus_));
}

const QUrl& OstrelApp::supportURL()
{
    static const QUrl url(QStringLiteral("https://ostrel.org/support"));
    return url;
}

OstrelApp::~OstrelApp()
{
    HelpKeys::install({});
    OstrelTips::engine().release(services_.settings);
    // The process's one tour outlives these settings: it must not read them once they go.
    TourController::shared().setStore(TourStore());
    HelpCenter::shared().forgetOpener();
    // Windows go before the services they were made over.
    quickCopy_.reset();
    delete main_.data();
    delete help_.data();
    delete settings_.data();
    menus_.reset();
    undoMenu_.reset();
    IntentHost::setOpenOstrel({});
}

MainWindow* OstrelApp::mainWindow() const
{
    return main_;
}

HelpWindow* OstrelApp::helpWindow() const
{
    return help_;
}

SettingsWindow* OstrelApp::settingsWindow() const
{
    return settings_;
}

void OstrelApp::launch()
{
    BrandFont::application().registerFonts();
    configureTips();
    removeDragOutFolder();
    // Copies of the database that an earlier version left in the temporary folder.
    SqliteLeftoverCopies::remove();
    // Help links say their article's title and open it; the first are made with the first window.
    HelpLink::install({.articleTitle = [](HelpTopic topic) -> std::optional<QString> {
                           if (const std::optional<HelpArticle> article = HelpLibrary::article(topic))
                               return article->title;
                           return std::nullopt;
                       },
                       .show = [](HelpTopic topic) { HelpCenter::shared().show(topic); }});
    // Until the first main window applies the choices, the standard icon shows.
    QApplication::setWindowIcon(AppIcons::standard());
    desktopAppearanceChanged();

    menuBarItem_ = std::make_unique<MenuBarItem>(MenuBarItem::Actions{
        .quickCopy =
            [this] {
                if (quickCopy_)
                    quickCopy_->trigger();
            },
        .openOstrel = [this] { showMain(); },
        .openSettings = [this] { showSettings(); },
        .quit = [this] { quit(); },
    });
    applyMenuBarItem();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OstrelApp::applicationStateChanged);
    if (!background_)
        showMain();
}

MainWindow* OstrelApp::showMain()
{
    if (main_) {
        if (main_->isMinimized())
            main_->setWindowState((main_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        bringForward(main_.data());
        return main_;
    }
    auto* undoStack = new QUndoStack;
    MainView::Hooks hooks{
        .openSettings = [this] { showSettings(); },
        .prepareFeedback = [&feedback = services_.feedback] { feedback.prepare(); },
        .handUndoStack = [&model = services_.model](QUndoStack* stack) { model.setUndoStack(stack); },
        .viewSettingsChanged = [this] { viewSettingsChanged(); },
    };
    auto* content = new ContentView(services_.model, [this, undoStack, hooks] {
        auto page = std::make_unique<MainView>(services_.model, services_.scheduler, undoStack, hooks);
        if (services_.announcer != nullptr)
            services_.announcer->setLabel(page->announcerLabel());
        emit mainViewCreated(page.get());
        return page;
    });
    content->setExportAllHooks({
        .drip = [&feedback = services_.feedback] { feedback.playDrip(); },
        .makeScene = [&scheduler = services_.scheduler](bool filing) -> QWidget* {
            return new ExportScene(scheduler, BulkExportSheet::sceneHeight, filing);
        },
        .frames = &services_.scheduler,
    });
    auto* window = new MainWindow(content, undoStack);
    main_ = window;
    attachTips(window);
    menus_->attach(window);
    window->setCloseGuard([this, window] {
        return CloseKeyWindow::allowsClose(window, services_.model, quitting_, [] { QApplication::beep(); });
    });
    applyScheme(window);
    window->setShowInspector(ViewSettings::showInspector(services_.settings));
    // The hooks run once the command that opened the window is done with the model: a
    // menu's "Export…" saves the conversation that was open before start-up clears it.
    connect(window, &MainWindow::firstShown, this, [this, window] {
        QMetaObject::invokeMethod(
            this, [this, guarded = QPointer<MainWindow>(window)] {
                if (guarded)
                    mainWindowShown(guarded);
            },
            Qt::QueuedConnection);
    });
    emit mainWindowCreated(window);
    bringForward(window);
    return window;
}

HelpWindow* OstrelApp::showHelp()
{
    if (!help_) {
        help_ = new HelpWindow;
        help_->addActions(menus_->shortcutActions());
        applyScheme(help_);
    }
    help_->setWindowState(help_->windowState() & ~Qt::WindowMinimized);
    help_->show();
    help_->raise();
    help_->activateWindow();
    return help_;
}

SettingsWindow* OstrelApp::showSettings()
{
    if (!settings_) {
        PreferencesView::Hooks hooks{
            .viewSettingsChanged = [this] { viewSettingsChanged(); },
            // The introduction runs over the main window, as the Help menu's item does.
            .replay = [this] { menus_->run(MenuCommand::showIntroduction); },
            .makePromptsTab = [this]() -> QWidget* { return makePromptsTab(); },
            .makePrivacyLine = []() -> QWidget* { return new PrivacyLine; },
            .quickCopyWorks = [] { return QuickCopyShortcut::works(); },
            .wayland = {},
            .trayAvailable = services_.trayAvailable,
        };
        settings_ = new SettingsWindow(services_.model, services_.settings, std::move(hooks));
        settings_->addActions(menus_->shortcutActions());
        applyScheme(settings_);
    } else {
        settings_->showSelectedTab();
    }
    settings_->setWindowState(settings_->windowState() & ~Qt::WindowMinimized);
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return settings_;
}

void OstrelApp::mainWindowShown(MainWindow* window)
{
    // In the order the entry attaches them: start-up, Quick Copy and Help, updater, icon.
    // A background instance's model was started by the action that opened the window; a
    // second start would drop the conversation that action opened.
    if (!background_ || services_.model.phase().is(ModelPhase::Kind::checking))
        services_.model.start();
    configureQuickCopy(window);
    configureHelpOpener();
    const auto startUpdater = [this] { updater_.startIfReady(services_.model.onboardingComplete()); };
    startUpdater();
    connect(&services_.model, &AppModel::welcomeCompletedChanged, window, startUpdater);
    connect(&services_.model, &AppModel::legalAcceptedVersionChanged, window, startUpdater);
    iconController_.apply(ViewSettings::appIcon(services_.settings), ViewSettings::theme(services_.settings));
}

void OstrelApp::viewSettingsChanged()
{
    for (QWidget* window : {static_cast<QWidget*>(main_.data()), static_cast<QWidget*>(help_.data()),
                            static_cast<QWidget*>(settings_.data())})
        if (window != nullptr)
            applyScheme(window);
    applyTipScheme();
    if (main_) {
        main_->setShowInspector(ViewSettings::showInspector(services_.settings));
        // The page shows the mode and the inspector the View menu chose.
        for (TranscriptDetail* detail : main_->findChildren<TranscriptDetail*>())
            detail->followSettings();
        iconController_.apply(ViewSettings::appIcon(services_.settings), ViewSettings::theme(services_.settings));
    }
    applyMenuBarItem();
}

void OstrelApp::desktopAppearanceChanged()
{
    // With no preference from the desktop the scheme is that of the palette the desktop gave
    // the application, judged once, before the first palette of ours replaces it: judged
    // later, a desktop going from dark back to its default would leave the windows dark.
    if (!desktopPaletteScheme_) {
        setSystemColorScheme(std::nullopt);
        desktopPaletteScheme_ = systemColorScheme();
    }
    std::optional<ColorScheme> preferred;
    if (services_.desktop != nullptr)
        preferred =
            portalColorScheme(services_.desktop->read(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")));
    setSystemColorScheme(preferred.value_or(*desktopPaletteScheme_));
    QApplication::setPalette(shellPalette(systemColorScheme()));
    applyTipScheme();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window == main_ || window == help_ || window == settings_)
            applyScheme(window);
    if (menuBarItem_)
        applyScheme(&menuBarItem_->menu());
    // The Quick Copy panel takes its scheme as it shows; one on screen follows at once.
    if (quickCopy_ && quickCopy_->panel() != nullptr)
        applyScheme(quickCopy_->panel());
    iconController_.systemAppearanceChanged();
}

void OstrelApp::applicationStateChanged(Qt::ApplicationState state)
{
    const bool first = !state_;
    const bool changed = state_ != state;
    state_ = state;
    if (!changed)
        return;
    if (state == Qt::ApplicationActive) {
        // A window that keeps focus from launch on is activated once only, so polling starts
        // at the first activation too; the list the launch has just loaded needs no refresh.
        if (!first)
            services_.model.refreshList();
        services_.model.startActivityPolling();
    } else {
        services_.model.stopActivityPolling();
    }
}

InstanceReply OstrelApp::handle(const InstanceRequest& request)
{
    if (request.argv.isEmpty()) {
        showMain();
        return {};
    }
    const auto found = commands_.find(request.argv.front());
    if (found == commands_.end())
        return {2, {}, QStringLiteral("ostrel: unknown command \"%1\"\n").arg(request.argv.front())};
    return found->second(request.argv.mid(1), request.cwd);
}

void OstrelApp::addCommand(const QString& name, Command command)
{
    commands_[name] = std::move(command);
}

bool OstrelApp::quitsOnLastWindowClosed() const
{
    // A background instance keeps its copy alive past its windows; it decides for itself.
    return !background_ && !(menuBarItem_ && menuBarItem_->isShown());
}

void OstrelApp::quit()
{
    // Qt quits only once every window has agreed to close, and asks them within this call;
    // a sheet over the main window must not keep it open then.
    const bool before = std::exchange(quitting_, true);
    QCoreApplication::quit();
    quitting_ = before;
}

void OstrelApp::applyScheme(QWidget* window) const
{
    applyWindowScheme(window, colorScheme(ViewSettings::theme(services_.settings)));
}

void OstrelApp::applyTipScheme() const
{
    QToolTip::setPalette(shellPalette(colorScheme(ViewSettings::theme(services_.settings)).value_or(systemColorScheme())));
}

void OstrelApp::applyMenuBarItem()
{
    if (menuBarItem_) {
        // The menu is a window of its own: it takes the theme like the others.
        applyScheme(&menuBarItem_->menu());
        const bool wanted = ViewSettings::showMenuBarItem(services_.settings) && services_.trayAvailable();
        menuBarItem_->setShown(wanted);
    }
    QApplication::setQuitOnLastWindowClosed(quitsOnLastWindowClosed());
    if (background_)
        reviewBackgroundLife();
}

bool OstrelApp::systemIsDark() const
{
    return systemColorScheme() == ColorScheme::dark;
}

void OstrelApp::makeMenus()
{
    undoMenu_ = std::make_unique<UndoMenuState>([this](QWidget* window) -> QUndoStack* {
        if (window != nullptr && window == settings_)
            return services_.model.settingsUndoStack();
        return UndoMenuState::defaultStackOf(window);
    });
    menus_ = std::make_unique<MenuCommands>(
        services_.model, services_.settings, *undoMenu_,
        MenuCommands::Hooks{
            .showMain = [this] { showMain(); },
            .showHelp =
                [this] {
                    HelpCenter::shared().prepare(std::nullopt);
                    showHelp();
                },
            .showSettings = [this] { showSettings(); },
            .closeSettings =
                [this] {
                    if (settings_)
                        settings_->close();
                },
            .quit = [this] { quit(); },
            .viewSettingsChanged = [this] { viewSettingsChanged(); },
            // Quick Copy passes quickCopyGate_ before it toggles.
            .quickCopy =
                [this] {
                    if (quickCopy_)
                        quickCopy_->trigger();
                },
            .quickCopyKeyWorks = [] { return quickCopyKeyWorks(); },
            .tourStepShowing = [] { return TourController::shared().step().has_value(); },
            // The main window shows the What's New sheet whenever the model asks for it.
            .whatsNewAvailable = [] { return true; },
            .canCheckForUpdates = [this] { return updater_.canCheckForUpdates(); },
            .checkForUpdates = {},
            .openUrl = {},
            .beep = {},
            .windows =
                [this] {
                    QList<QWidget*> open;
                    for (QWidget* window : {static_cast<QWidget*>(main_.data()), static_cast<QWidget*>(settings_.data())})
                        if (window != nullptr && window->isVisible())
                            open.append(window);
                    return open;
                },
            .raise =
                [this](QWidget* window) {
                    if (window == main_)
                        showMain();
                    else if (window == settings_)
                        showSettings();
                },
            .about = {},
        });
}

// The tips start once, before any window: the Quick Copy readiness is worked out again
// when the hot key is set up.
void OstrelApp::configureTips()
{
    OstrelTips::configure(OstrelTips::engine(), services_.settings, services_.scheduler.currentDate(), false);
}

// Each main window shows the tips its page marks; the page's header state comes with the page.
void OstrelApp::attachTips(MainWindow* window)
{
    TourController& tour = TourController::shared();
    // Whether a tour is due is read from these settings from the start, before a page exists.
    tour.setStore(TourStore(&services_.settings));
    auto* tips = new TipsHookup(window, {services_.model, services_.settings, services_.scheduler, OstrelTips::engine(),
                                         [&tour] { return tour.holdsTips(); },
                                         [] { return QuickCopyShortcut::works(); },
                                         [this](const QString& text) {
                                             if (services_.announcer != nullptr)
                                                 services_.announcer->announce(text.toStdString());
                                         }});
    connect(&tour, &TourController::stepChanged, tips, &TipsHookup::tourChanged);
    // One main window at a time: a page made now is this window's.
    connect(this, &OstrelApp::mainViewCreated, tips, [tips](MainView* page) { tips->setChrome(&page->chrome()); });
}

void OstrelApp::removeDragOutFolder()
{
    // A drag-out file of an earlier run may still sit in the private folder.
    TranscriptFile::removeAll();
}

// Quick Copy: made with the first main window shown, which also registers the hot key;
// every main window shown after it only hands over the opener again.
void OstrelApp::configureQuickCopy(MainWindow*)
{
    if (!quickCopy_) {
        quickCopy_ = std::make_unique<QuickCopyController>(QuickCopyController::Setup{
            .model = services_.model,
            .scheduler = services_.scheduler,
            // An X11 grab under XWayland would see the key only over X11 windows: a Wayland
            // session asks the desktop's shortcuts portal instead.
            .makeHotKey = hotKeySession(Environment::process()) == HotKeySession::x11
                              ? XcbHotKey::maker(QuickCopyShortcut::keys())
                              : PortalHotKey::maker(QuickCopyShortcut::keys(), QStringLiteral("Quick Copy")),
            .passGate = [this] { return quickCopyGate_.pass(); },
            .applyScheme = [this](QWidget* window) { applyScheme(window); },
            .compositing = [] { return xcbCompositorRunning(); },
            .reduceMotion = {},
            .refreshTip =
                [this] {
                    OstrelTips::refreshQuickCopy(OstrelTips::engine(), services_.settings,
                                                 services_.scheduler.currentDate(), QuickCopyShortcut::works());
                    TourController::shared().quickCopy().works = QuickCopyShortcut::works();
                    TourController::shared().quickCopy().keys = quickCopyKeyCaps(quickCopyShortcutNow());
                    if (settings_)
                        settings_->preferences()->refreshGeneral();
                    if (menus_)
                        menus_->refresh();
                    if (menuBarItem_)
                        menuBarItem_->setQuickCopyKeyShown(quickCopyKeyWorks());
                },
            .invalidateTip = [] { OstrelTips::engine().invalidate(OstrelTips::quickCopyTip); },
            .copies = copies_,
        });
    }
    quickCopy_->configure([this]() -> QWidget* { return showMain(); });
    // The tour's Quick Copy card shows the keys while the hot key works, and Try It opens the panel.
    TourController::QuickCopy& touring = TourController::shared().quickCopy();
    touring.keys = quickCopyKeyCaps(quickCopyShortcutNow());
    touring.works = QuickCopyShortcut::works();
    touring.trayAvailable = services_.trayAvailable();
    touring.trigger = [this] {
        if (quickCopy_)
            quickCopy_->trigger();
    };
    if (menuBarItem_) {
        menuBarItem_->setQuickCopyEnabled(true);
        menuBarItem_->setQuickCopyKeyShown(quickCopyKeyWorks());
    }
}

// Help links, the plan menu and the Help menu's search bring the Help window up this way.
void OstrelApp::configureHelpOpener()
{
    HelpCenter::shared().configure([this] { showHelp(); });
    PageHelp::setOpener([](const QString& topic) { HelpCenter::shared().show(topic); });
}

// The Prompts tab over the model's Settings undo steps, with the preview of where a prompt
// goes after the transcript.
QWidget* OstrelApp::makePromptsTab()
{
    AppModel& model = services_.model;
    return new PromptsSettingsView(model, services_.scheduler, model.settingsUndoStack(),
                                   [&model](QWidget* parent) {
                                       auto* preview = new PromptPlacementPreview(model, parent);
                                       return PromptsSettingsView::PlacementPreview{
                                           preview, [preview](const QString& text) { preview->setText(text); }};
                                   });
}

// ---- The command line's actions and the background instance

void OstrelApp::respond(const InstanceRequest& request, Reply reply)
{
    // The window this request shows takes the keyboard on what the desktop gave its process.
    if (WindowActivation* activation = WindowActivation::installed())
        activation->offer({request.activationToken.toStdString(), request.startupId.toStdString()});
    awaitingFirst_ = false;
    const auto found = request.argv.isEmpty() ? asyncCommands_.end() : asyncCommands_.find(request.argv.front());
    if (found == asyncCommands_.end()) {
        reply(handle(request));
        return;
    }
    ++answersPending_;
    found->second(request.argv, request.cwd, [this, reply = std::move(reply)](InstanceReply answer) {
        reply(std::move(answer));
        --answersPending_;
        if (background_)
            reviewBackgroundLife();
    });
}

void OstrelApp::addAsyncCommand(const QString& name, AsyncCommand command)
{
    asyncCommands_[name] = std::move(command);
}

void OstrelApp::configureCommandLine()
{
    IntentHost::setOpenOstrel([this] {
        if (quickCopy_)
            quickCopy_->openOstrel(false);
        else
            showMain();
    });
    intentCommands_ = std::make_unique<IntentCommands>(
        []() -> std::shared_ptr<IntentModel> {
            AppModel* model = IntentHost::model();
            return model != nullptr ? std::make_shared<AppModelIntents>(*model) : nullptr;
        },
        copies_, [this] { quickCopyFromCommandLine(); });
    const AsyncCommand serve = [this](const QStringList& arguments, const QString&, Reply reply) {
        intentCommands_->run(arguments, [reply = std::move(reply)](const IntentCommands::Reply& answer) {
            reply(InstanceReply{answer.status, QString::fromStdString(answer.out), QString::fromStdString(answer.err)});
        });
    };
    for (const char* name : {"copy", "open", "conversations", "quick-copy", "--help"})
        addAsyncCommand(QString::fromLatin1(name), serve);

    // On X11 the clipboard's text lives in the process that copied it, so a background
    // instance stays while it owns it, and may go once another application takes it.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this] {
        if (background_)
            reviewBackgroundLife();
    });
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] {
        if (background_)
            reviewBackgroundLife();
    });
    QTimer::singleShot(std::chrono::minutes(1), this, [this] {
        awaitingFirst_ = false;
        if (background_)
            reviewBackgroundLife();
    });
}

// `ostrel quick-copy`, which a desktop without global keys binds to a key: what the hot key
// does, also in a background instance that has shown no main window yet.
void OstrelApp::quickCopyFromCommandLine()
{
    if (!quickCopy_)
        configureQuickCopy(nullptr);
    // The panel lists the conversations of a model that has started.
    if (services_.model.phase().is(ModelPhase::Kind::checking))
        services_.model.start();
    quickCopy_->trigger();
}

void OstrelApp::reviewBackgroundLife()
{
    QTimer::singleShot(1000, this, [this] {
        bool windowShown = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            windowShown = windowShown || (window->isVisible() && !window->isHidden());
        const BackgroundLife life{
            .ownsClipboard = QGuiApplication::clipboard()->ownsClipboard(),
            .windowShown = windowShown,
            .trayShown = menuBarItem_ && menuBarItem_->isShown(),
            .actionsRunning = awaitingFirst_ || answersPending_ > 0 || intentCommands_->busy(),
            .hotKeyHeld = quickCopy_ && quickCopy_->hotKey() != nullptr && quickCopy_->hotKey()->isRegistered(),
        };
        if (life.keepsRunning())
            return;
        if (retiring_)
            retiring_();
        quit();
    });
}

}  // namespace ostrel
