// The application, as the `ostrel` program loads it: ostrelMain is its one entry point. A
// second start hands its arguments to the running instance and exits with its answer; the
// first one opens the windows.

#include "app/intents/IntentCommandLine.h"
#include "app/intents/IntentHost.h"
#include "app/model/AppModel.h"
#include "app/model/DatabaseAccess.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/DesktopActivation.h"
#include "app/platform/linux/DisplayLoss.h"
#include "app/platform/linux/IniSettings.h"
#include "app/platform/linux/InstanceClient.h"
#include "app/platform/linux/InstanceFolder.h"
#include "app/platform/linux/InstanceServer.h"
#include "app/platform/linux/MachineIDSource.h"
#include "app/platform/linux/PortalFileChooser.h"
#include "app/platform/linux/QtFileChooser.h"
#include "app/platform/linux/SystemClipboard.h"
#include "app/platform/linux/TerminationSignal.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupServices.h"
#include "app/shell/CommandLineClient.h"
#include "app/shell/ConfigFile.h"
#include "app/shell/EventContext.h"
#include "app/shell/FeedbackSound.h"
#include "app/shell/JourneyProbe.h"
#include "app/shell/LabelAnnouncer.h"
#include "app/shell/OstrelApp.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SettingsSignals.h"
#include "app/shell/ShellApplication.h"
#include "app/shell/StartupProbe.h"
#include "app/shell/TrayHostWatch.h"
#include "app/style/DesktopKeyStyle.h"
#include "app/style/DesktopSettings.h"
#include "app/style/Feedback.h"
#include "app/style/PortalDesktopSettings.h"
#include "ostrelkit/platform/LocaleVariables.h"
#include "ostrelkit/platform/Relaunch.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QDir>
#include <QUndoStack>
#include <QSplitter>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace ostrel;
using namespace std::chrono_literals;

int replyToExit(const InstanceReply& reply)
{
    std::cout << reply.out.toStdString() << std::flush;
    std::cerr << reply.err.toStdString() << std::flush;
    return reply.status;
}

InstanceRequest requestOf(int argc, char** argv)
{
    InstanceRequest request;
    for (int i = 1; i < argc; ++i)
        request.argv.append(QString::fromLocal8Bit(argv[i]));
    request.cwd = QDir::currentPath();
    // The window the request shows takes the keyboard on what the desktop gave this process.
    request.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // Taken out of the environment while the process has no other thread: the token goes to
    // the compositor with the window it brings forward, and Qt's Wayland plugin, which would
    // spend it from there and change the environment of a process whose threads read it,
    // never finds it.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    request.startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    return request;
}

// By default every thread that allocates gets an arena of its own (up to eight per core),
// and memory freed in one arena is never handed to a thread of another. The pools read,
// render and export in large pieces on many threads, so freed memory piled up in arenas
// that the next task on another thread could not use: the resident size of a long session
// grew far past what was live. A few arenas shared by all keep it close to what is live.
// MALLOC_ARENA_MAX in the environment still decides. A program linked with jemalloc (the
// default build) does not use glibc's allocator at all, and this changes nothing there.
void limitMallocArenas()
{
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        mallopt(M_ARENA_MAX, 2);
}

// The application from start to quit; `relaunch` is arranged by the access page's Relaunch.
int run(int argc, char** argv, Relaunch& relaunch)
{
    std::filesystem::path folder;
    try {
        folder = InstanceFolder::ofProcess();
    } catch (const InstanceFolderError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    const std::filesystem::path socket = folder / InstanceFolder::socketName;
    const InstanceRequest request = requestOf(argc, argv);
    // ---- The command line's actions: served by the running instance, or by one started
    // in the background for them.
    if (IntentCommandLine::isAction(request.argv)) {
        std::string out;
        std::string err;
        const int status = CommandLineClient::run(request, CommandLineClient::services(socket), out, err);
        std::cout << out << std::flush;
        std::cerr << err << std::flush;
        return status;
    }
    const bool background = request.argv == QStringList{QString::fromLatin1(CommandLineClient::backgroundOption)};
    // ---- end of the command line's actions
    // An instance that has decided to quit has let go of the folder: this one takes over.
    if (!background)
        if (const auto reply = InstanceClient::send(socket, request, 5s); reply && !reply->quitting)
            return replyToExit(*reply);

    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ostrel.org"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ostrel.Ostrel"));
    ShellApplication application(argc, argv);
    // Fusion, with the keys in menus named as the desktop names them.
    DesktopKeyStyle::install();
    const std::unique_ptr<StartupProbe> probe = StartupProbe::fromEnvironment();
    if (probe)
        application.setDeliveryLog(&probe->deliveries());
    // The benchmark's walk through the page; it answers the save panels itself.
    const std::unique_ptr<JourneyProbe> journey = JourneyProbe::fromEnvironment();
    if (journey)
        application.setDeliveryLog(&journey->deliveries());

    // The lock settles two starts at once: the loser hands over to the winner.
    std::unique_ptr<OstrelApp> app;
    InstanceServer server(folder, InstanceServer::Responder([&app](const InstanceRequest& received, InstanceServer::Reply reply) {
        if (app)
            app->respond(received, std::move(reply));
        else
            reply(InstanceReply{1, {}, QStringLiteral("ostrel: still starting\n")});
    }));
    InstanceServer::Claim claim = server.claim();
    if (claim == InstanceServer::Claim::anotherRuns && !background) {
        for (int attempt = 0; attempt < 50 && claim == InstanceServer::Claim::anotherRuns; ++attempt) {
            const auto reply = InstanceClient::send(socket, request, 5s);
            if (reply && !reply->quitting)
                return replyToExit(*reply);
            if (!reply)
                QThread::msleep(100);
            // The one that held the folder may have let go of it on its way out.
            claim = server.claim();
        }
        if (claim == InstanceServer::Claim::anotherRuns) {
            std::cerr << "ostrel: another Ostrel is starting and does not answer\n";
            return 1;
        }
    }
    switch (claim) {
    case InstanceServer::Claim::serving:
        break;
    case InstanceServer::Claim::anotherRuns:
        // Started for an action while another instance came up: that one serves it.
        return 0;
    case InstanceServer::Claim::lockUnusable:
        std::cerr << "ostrel: cannot start: " << server.lockProblem() << '\n';
        return 1;
    case InstanceServer::Claim::failed:
        std::cerr << "ostrel: cannot listen at " << socket.string() << '\n';
        return 1;
    }
    if (!request.argv.isEmpty() && !background) {
        // Commands are served by a running instance only; this one starts for them.
        std::cerr << "ostrel: unknown command \"" << request.argv.front().toStdString() << "\"\n";
        return 2;
    }

    IniSettings stored(IniSettings::defaultFile());
    if (const std::optional<std::string> found = ConfigFile::notice(stored.start(), stored.file()))
        std::cerr << "ostrel: " << stored.file().string() << " could not be read as settings. " << *found << '\n';
    const std::optional<std::string> settingsNotice = ConfigFile::noticeToShow(stored, stored.start(), stored.file());
    // Every window reads and writes the same settings; the Settings window follows writes.
    SettingsSignals settings(stored);
    // The desktop's panels where its portal answers, Qt's own dialog where none does.
    QtFileChooser qtFileChooser;
    PortalFileChooser fileChooser(qtFileChooser);
    RedactionStore redactions(settings, RedactionSecret::keychain());
    Pools pools;
    TimerScheduler scheduler(&application, pools);
    const MachineIDSource device;
    PortalDesktopSettings desktop;
    // The desktop's animation switch decides Reduce Motion (and Reduce Transparency) before
    // the first window is made, and again whenever the desktop changes it.
    followDesktop(desktop);
    Feedback feedback(settings, desktop, Feedback::soundEffectPlayer(Feedback::installedDripFile()));
    FeedbackSound sound(feedback);
    SystemClipboard clipboard;
    LabelAnnouncer announcer;

    // The Settings window's undo steps (prompt edits); the window itself is made later.
    QUndoStack settingsUndo;

    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.settingsUndoStack = &settingsUndo;
    setup.device = &device;
    setup.clipboard = &clipboard;
    setup.sound = &sound;
    setup.announcer = &announcer;
    setup.fileChooser = journey ? journey->fileChooser() : &fileChooser;
    setup.isKeyPress = &EventContext::keyEventInDispatch;
    auto model = std::make_unique<AppModel>(std::move(setup));
    // The command line's actions reach the model from here on.
    IntentHost::setModel(model.get());

    // Setup and the database screens: the access watcher and the way back after a relaunch.
    FullDiskAccess access(scheduler, DatabaseAccess::shared());
    SetupScenes scenes = SetupScenes::paper(scheduler, [&feedback] { feedback.playDrip(); });
    SetupServices setupServices{.scheduler = scheduler, .access = access, .scenes = std::move(scenes)};
    setupServices.relaunch = [&relaunch, &app] {
        relaunch.arrange();
        app->quit();
    };
    SetupServices::install(&setupServices);

    // Windows that a later `ostrel` brings forward take the keyboard on its launcher's token.
    DesktopActivation activation(QGuiApplication::platformName());
    WindowActivation::install(&activation);
    // The first window this instance shows takes the keyboard on its own launch's token; an
    // instance started in the background shows none for it, and a later window would find
    // the token spent.
    if (!background)
        activation.offer({request.activationToken.toStdString(), {}});

    const std::unique_ptr<TrayHostWatch> trayHost = TrayHostWatch::ofDesktop();
    app = std::make_unique<OstrelApp>(OstrelApp::Services{
        .model = *model,
        .settings = settings,
        .scheduler = scheduler,
        .feedback = feedback,
        .desktop = &desktop,
        .trayAvailable = {},
        .trayHost = trayHost.get(),
        .announcer = &announcer,
    });
    app->setBackground(background);
    app->setRetiring([&server] { server.retire(); });
    // However the instance ends, a request not yet carried out is handed back to be served anew.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &server, [&server] { server.retire(); });
    QObject::connect(&desktop, &PortalDesktopSettings::changed, app.get(),
                     [&app, &desktop](const QString& settingsNamespace, const QString& key) {
                         if (settingsNamespace == QLatin1String("org.freedesktop.appearance") &&
                             key == QLatin1String("color-scheme"))
                             app->desktopAppearanceChanged();
                         if (settingsNamespace == QLatin1String("org.gnome.desktop.interface") &&
                             key == QLatin1String("enable-animations")) {
                             followDesktop(desktop);
                             // Glass surfaces turn opaque or clear at once, not at their next paint.
                             for (QWidget* window : QApplication::topLevelWidgets())
                                 window->update();
                         }
                     });
    if (probe) {
        QObject::connect(app.get(), &OstrelApp::mainViewCreated, probe.get(),
                         [&probe](MainView* page) { probe->watch(page->splitter()->widget(1)); });
        probe->watchSetup();
    }
    if (journey)
        QObject::connect(app.get(), &OstrelApp::mainViewCreated, journey.get(),
                         [&journey, &model](MainView* page) { journey->watch(*model, page); });
    // The user hears of settings that did not come from their file in the first main window.
    if (settingsNotice)
        QObject::connect(
            app.get(), &OstrelApp::mainWindowCreated, app.get(),
            [text = *settingsNotice, &settings](MainWindow* window) {
                QMetaObject::invokeMethod(
                    window,
                    [window, text, &settings] {
                        ConfigFile::show(window, text);
                        ConfigFile::shown(settings);
                    },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, app.get(), [&app] { app->quit(); });
    // The way out after the event loop; a display that goes away takes it too, from inside
    // the loop, with the settings written out as they are when the settings go.
    const auto finish = [&] {
        // A long export still being written is of no use now: it ends at its next check
        // rather than holding the way out (its file was never given its name).
        pools.stopJobs();
        application.setDeliveryLog(nullptr);
        app.reset();
        IntentHost::setModel(nullptr);
        WindowActivation::install(nullptr);
        // The model stops its waits; they end before the clock they sleep on goes.
        model.reset();
        pools.waitForJobs();
        SetupServices::install(nullptr);
    };
    const DisplayLoss displayLoss(
        [&] {
            finish();
            stored.flush();
        },
        static_cast<unsigned>(TerminationSignal::defaultGrace.count()));
    app->launch();

    const int status = QApplication::exec();
    finish();
    return status;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ostrelMain(int argc, char** argv)
{
    // Before anything reads the locale: an empty LC_ALL would give ICU its root locale.
    dropEmptyLocaleVariables();
    limitMallocArenas();
    // Read before the toolkit takes its options out of argv. The program starts again only
    // once everything of this run has gone: the settings written out, the instance lock
    // given up.
    Relaunch relaunch = Relaunch::forThisProcess();
    const int status = run(argc, argv, relaunch);
    // The next program must not inherit the alarm a termination signal set for this one.
    if (relaunch.isArranged())
        ::alarm(0);
    relaunch.relaunchAfterExit();
    return status;
}
