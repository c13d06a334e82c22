// The first run's pages in the main window at the smallest size Ostrel allows: what a page
// shows without scrolling lies whole above its actions bar.

#include "app/shell/ShellFixture.h"
#include "app/support/EventsUntil.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"

#include "app/setup/FirstRunGate.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <string>

using namespace ostrel;
using namespace ostrel::test;

namespace {

class SetupAtTheSmallestWindowTest : public ShellFixture {
protected:
    SetupAtTheSmallestWindowTest() : ShellFixture(true) { SetupServices::install(&services); }
    ~SetupAtTheSmallestWindowTest() override
    {
        app.reset();
        SetupServices::install(nullptr);
    }

    FirstRunGate* firstRun()
    {
        makeApp().launch();
        processEvents();
        MainWindow* window = app->mainWindow();
        window->resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
        processEvents();
        auto* gate = window->content()->findChild<FirstRunGate*>();
        return gate != nullptr && gate->flow() != nullptr ? gate : nullptr;
    }

    FullDiskAccess access{home.scheduler, home.access, [] { return MessagesAccess::AccessProbe::ok; }};
    SetupServices services{.scheduler = home.scheduler, .access = access, .scenes = {}};
};

}  // namespace

TEST_F(SetupAtTheSmallestWindowTest, TheAskPageShowsItsOptionalLineWholeAboveTheActions)
{
    FirstRunGate* gate = firstRun();
    ASSERT_NE(gate, nullptr);
    gate->flow()->navigation().advance();
    // The ask page slides in over the welcome.
    OnboardingScaffold* page = nullptr;
    SetupLabel* optional = nullptr;
    processEventsUntil([&] {
        page = gate->flow()->scaffold();
        for (SetupLabel* label : page->findChildren<SetupLabel*>())
            if (label->plainText().startsWith(QStringLiteral("Optional.")) && label->isVisible())
                optional = label;
        return optional != nullptr && page->atRest();
    });
    ASSERT_NE(optional, nullptr) << "the ask page's line under its choices, on " << page->title().toStdString();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QAbstractButton* next = gate->flow()->primary();
    ASSERT_NE(next, nullptr);
    const QRect seen(scroll->viewport()->mapTo(page, QPoint(0, 0)), scroll->viewport()->size());
    const QRect line(optional->mapTo(page, QPoint(0, 0)), optional->size());
    const QRect actions(next->mapTo(page, QPoint(0, 0)), next->size());
    EXPECT_TRUE(seen.contains(line)) << "the line at y " << line.top() << " to " << line.bottom()
                                     << ", the page shown from " << seen.top() << " to " << seen.bottom();
    EXPECT_LT(line.bottom(), actions.top()) << "the line runs under the actions";
    EXPECT_GE(optional->height(), optional->heightForWidth(optional->width())) << "the line is cut";
}
