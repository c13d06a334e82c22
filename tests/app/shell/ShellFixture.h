#pragma once

// A running shell over a generated home: the model with its doubles, a silent drip and
// the application object, torn down in the order the entry tears them down.

#include "app/model/ModelValues.h"
#include "app/shell/ExportWarningView.h"
#include "app/shell/LabelAnnouncer.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OstrelApp.h"
#include "app/shell/TrayHostWatch.h"

#include "app/style/DesktopSettings.h"
#include "app/style/Feedback.h"
#include "app/support/AppTestSupport.h"
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::test {

class NoDesktop : public DesktopSettings {
public:
    std::optional<QVariant> colorScheme;
    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const override
    {
        if (settingsNamespace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return colorScheme;
        return std::nullopt;
    }
};

class PreparedPlayer : public AudioPlayer {
public:
    explicit PreparedPlayer(int& loads) : loads_(loads) {}
    void load() override { ++loads_; }
    void playFromStart() override {}

private:
    int& loads_;
};

class ShellFixture : public ::testing::Test {
protected:
    explicit ShellFixture(bool generate = true)
    {
        if (generate)
            home.generate(400);
    }
    ~ShellFixture() override
    {
        app.reset();
        home.settle();
        model.reset();
        setSystemColorScheme(std::nullopt);
    }

    // Makes the application; `trayAvailable` stands for the desktop's tray.
    OstrelApp& makeApp(bool trayAvailable = true)
    {
        return makeApp([trayAvailable] { return trayAvailable; }, nullptr);
    }
    // Makes the application over a watch of the desktop's tray.
    OstrelApp& makeApp(TrayHostWatch& trayHost) { return makeApp({}, &trayHost); }
    OstrelApp& makeApp(std::function<bool()> trayAvailable, TrayHostWatch* trayHost)
    {
        app = std::make_unique<OstrelApp>(OstrelApp::Services{
            .model = *model,
            .settings = home.settings,
            .scheduler = home.scheduler,
            .feedback = feedback,
            .desktop = &desktop,
            .trayAvailable = std::move(trayAvailable),
            .trayHost = trayHost,
            .announcer = &announcer,
        });
        return *app;
    }
    // Asks for a copy of a page with one flagged item: the main window's sensitive-data
    // warning, or none when it did not come.
    ExportWarningView* warnOfAFlaggedItem()
    {
        Transcript::RenderResultBuilder flagged;
        flagged.addHighlightMark({{0, 4}, SecretCategory::password});
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(flagged.finish()));
        model->setPendingExport(PendingExport::copy());
        processEvents();
        MainWindow* window = app ? app->mainWindow() : nullptr;
        return window != nullptr ? window->findChild<ExportWarningView*>() : nullptr;
    }
    void processEvents()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        home.settle();
    }

    ModelHome home;
    NoDesktop desktop;
    int dripLoads = 0;
    Feedback feedback{home.settings, desktop, [this] { return std::make_unique<PreparedPlayer>(dripLoads); }};
    LabelAnnouncer announcer;
    std::unique_ptr<AppModel> model = home.makeModel();
    std::unique_ptr<OstrelApp> app;
};

}  // namespace ostrel::test
