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
#include <QScrollBar>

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

// A page too tall for the window (the terms at the smallest size) scrolls above a solid band
// of the page's own colour: what lies below the band's top is covered, never shown cut under
// the actions bar; scrolled to its end, the band goes.
TEST_F(SetupAtTheSmallestWindowTest, APageThatScrollsEndsAtASolidBandAboveTheActions)
{
    FirstRunGate* gate = firstRun();
    ASSERT_NE(gate, nullptr);
    SetupNavigation& nav = gate->flow()->navigation();
    nav.advance();
    model->setIntentPrompt(std::string("tone"));
    nav.advance();
    OnboardingScaffold* page = nullptr;
    processEventsUntil([&] {
        page = gate->flow()->scaffold();
        return page->title() == QStringLiteral("Before you start") && page->atRest();
    });
    ASSERT_EQ(page->title().toStdString(), "Before you start");
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the terms fit the smallest window whole";
    QWidget* band = page->findChild<QWidget*>(QStringLiteral("scrollEdge"));
    ASSERT_NE(band, nullptr);
    QAbstractButton* next = gate->flow()->primary();
    const QRect seen(scroll->viewport()->mapTo(page, QPoint(0, 0)), scroll->viewport()->size());
    const QRect covered(band->mapTo(page, QPoint(0, 0)), band->size());
    const QRect actions(next->mapTo(page, QPoint(0, 0)), next->size());
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(covered.bottom(), seen.bottom()) << "the band covers the shown page's foot";
    EXPECT_LT(covered.bottom(), actions.top());
    EXPECT_GE(covered.height(), 12);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    processEvents();
    EXPECT_FALSE(band->isVisible()) << "at the page's end nothing lies under the band";
}
