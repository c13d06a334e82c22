// The first run's pages and the database screens in the main window at the smallest size
// Ostrel allows: what a page asks for shows without scrolling, above its actions bar.

#include "app/shell/ShellFixture.h"
#include "app/support/EventsUntil.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"

#include "app/setup/DatabaseGuidance.h"
#include "app/setup/FirstRunGate.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupSteps.h"
#include "app/setup/TermsGateView.h"

#include <QAbstractButton>
#include <QCheckBox>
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

// The database screens without the first run's gate before them.
class DatabaseScreensAtTheSmallestWindowTest : public ShellFixture {
protected:
    DatabaseScreensAtTheSmallestWindowTest() : ShellFixture(false) {}
};

// Whether `part` lies whole in what `page` shows of its scrolling area as it stands, above
// the actions bar that starts at `actionsTop`.
::testing::AssertionResult shownUnscrolled(const OnboardingScaffold& page, const QWidget& part, int actionsTop)
{
    auto* scroll = page.findChild<QScrollArea*>();
    if (scroll == nullptr)
        return ::testing::AssertionFailure() << "the page has no scrolling area";
    if (scroll->verticalScrollBar()->value() != 0)
        return ::testing::AssertionFailure() << "the page is scrolled to " << scroll->verticalScrollBar()->value();
    const QRect seen(scroll->viewport()->mapTo(&page, QPoint(0, 0)), scroll->viewport()->size());
    const QRect rect(part.mapTo(&page, QPoint(0, 0)), part.size());
    if (!part.isVisible() || !seen.contains(rect) || rect.bottom() >= actionsTop)
        return ::testing::AssertionFailure() << "it lies from y " << rect.top() << " to " << rect.bottom()
                                             << ", the page shown from " << seen.top() << " to " << seen.bottom()
                                             << " above actions at " << actionsTop;
    return ::testing::AssertionSuccess();
}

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

// The terms ask for two ticks before Agree and Continue: at the smallest window both boxes,
// and the acknowledgements card they stand on, show without scrolling.
TEST_F(SetupAtTheSmallestWindowTest, TheTermsShowBothBoxesWithoutScrolling)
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
    auto* terms = page->findChild<TermsGateView*>();
    ASSERT_NE(terms, nullptr);
    QAbstractButton* next = gate->flow()->primary();
    ASSERT_NE(next, nullptr);
    const int actionsTop = next->mapTo(page, QPoint(0, 0)).y();
    // The boxes with their sentences: the card they stand on.
    QWidget* card = terms->platformBox()->parentWidget();
    ASSERT_EQ(terms->docsBox()->parentWidget(), card);
    EXPECT_TRUE(shownUnscrolled(*page, *card, actionsTop));
}

// The database screens at the smallest window: every step of the guidance and the question
// about green-bubble texts under it show without scrolling.
TEST_F(DatabaseScreensAtTheSmallestWindowTest, ShowEveryStepAndTheNoteWithoutScrolling)
{
    makeApp().launch();
    MainWindow* window = app->mainWindow();
    window->resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    for (const ModelPhase::Kind kind : {ModelPhase::Kind::noDatabase, ModelPhase::Kind::empty}) {
        SCOPED_TRACE(ModelPhase::of(kind).text());
        model->setPhase(ModelPhase::of(kind));
        processEvents();
        auto* screen = qobject_cast<ICloudGuidance*>(window->content()->screen());
        ASSERT_NE(screen, nullptr);
        OnboardingScaffold* page = screen->scaffold();
        const int actionsTop = screen->openFolderButton()->mapTo(page, QPoint(0, 0)).y();
        auto* steps = page->findChild<SetupSteps*>();
        auto* note = page->findChild<TextForwardingNote*>();
        ASSERT_TRUE(steps != nullptr && note != nullptr);
        for (int i = 0; i < steps->count(); ++i)
            EXPECT_TRUE(shownUnscrolled(*page, *steps->text(i), actionsTop)) << "step " << i + 1;
        EXPECT_TRUE(shownUnscrolled(*page, *note->toggle(), actionsTop)) << "the note";
    }
}

// A page too tall for the window (the no-database guidance at the smallest size, its note
// opened) scrolls above a solid band of the page's own colour: what lies below the band's top
// is covered, never shown cut under the actions bar; scrolled to its end, the band goes.
TEST_F(DatabaseScreensAtTheSmallestWindowTest, APageThatScrollsEndsAtASolidBandAboveTheActions)
{
    makeApp().launch();
    MainWindow* window = app->mainWindow();
    window->resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    model->setPhase(ModelPhase::of(ModelPhase::Kind::noDatabase));
    processEvents();
    auto* screen = qobject_cast<ICloudGuidance*>(window->content()->screen());
    ASSERT_NE(screen, nullptr);
    OnboardingScaffold* page = screen->scaffold();
    auto* note = page->findChild<TextForwardingNote*>();
    ASSERT_NE(note, nullptr);
    note->toggle()->click();
    processEvents();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the opened note fits the smallest window whole";
    QWidget* band = page->findChild<QWidget*>(QStringLiteral("scrollEdge"));
    ASSERT_NE(band, nullptr);
    QAbstractButton* next = screen->openFolderButton();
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
