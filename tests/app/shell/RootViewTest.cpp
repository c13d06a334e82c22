#include "app/shell/ShellFixture.h"

#include "app/shell/ContentView.h"
#include "app/shell/LoadingPhase.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OverlayHost.h"
#include "app/page/CompactLine.h"
#include "app/page/FitSentence.h"
#include "app/page/FoundLine.h"
#include "app/page/PageChrome.h"
#include "app/page/HowMuchControl.h"
#include "app/page/ActionBar.h"
#include "app/page/PageHeader.h"
#include "app/page/WhichAIControl.h"
#include "app/reading/PageToolbar.h"
#include "app/reading/TranscriptDetail.h"
#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptView.h"
#include "app/tour/TipPopover.h"
#include "app/tourcore/TourAnchors.h"
#include "app/tour/TourController.h"
#include "app/style/GlassCluster.h"
#include "app/style/GlassPanel.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/timeline/TimelineHeader.h"
#include "app/setup/DatabaseGuidance.h"
#include "app/setup/DownloadingView.h"
#include "app/setup/ErrorView.h"
#include "app/shell/PendingScreen.h"
#include "app/shell/PhaseRouting.h"
#include "app/shell/SettingsWindow.h"
#include "app/style/AnnouncementLabel.h"
#include "app/support/EventsUntil.h"

#include "app/page/Sidebar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QTextLayout>
#include <QWindow>

#include <vector>

using namespace ostrel;
using namespace ostrel::test;

TEST(PhaseRouting, EveryPhaseHasItsScreen)
{
    using K = PhaseScreen::Kind;
    struct Case {
        ModelPhase phase;
        K kind;
        const char* text;
        const char* view;
    };
    const Case cases[] = {
        {ModelPhase::checking(), K::loading, "Checking Messages access…", "LoadingPhase"},
        {ModelPhase::of(ModelPhase::Kind::needsAccess), K::onboarding, "", "OnboardingView"},
        {ModelPhase::of(ModelPhase::Kind::loadingConversations), K::loading, "Finding your conversations…", "LoadingPhase"},
        {ModelPhase::of(ModelPhase::Kind::ready), K::main, "", "MainView"},
        {ModelPhase::unsupported({}), K::unsupported, "", "UnsupportedView"},
        {ModelPhase::of(ModelPhase::Kind::noDatabase), K::noDatabase, "", "NoDatabaseGuidanceView"},
        {ModelPhase::of(ModelPhase::Kind::empty), K::empty, "", "EmptyGuidanceView"},
        {ModelPhase::downloading(5000), K::downloading, "", "DownloadingView"},
        {ModelPhase::failed("disk I/O error"), K::failed, "Ostrel could not read your messages", "ErrorView"},
    };
    for (const Case& c : cases) {
        const PhaseScreen screen = phaseScreen(c.phase);
        EXPECT_EQ(screen.kind, c.kind) << c.phase.text();
        EXPECT_EQ(screen.text, c.text) << c.phase.text();
        EXPECT_EQ(screen.viewName, c.view) << c.phase.text();
    }
    EXPECT_EQ(phaseScreen(ModelPhase::failed("disk I/O error")).message, "disk I/O error");
}

namespace {

class RootViewTest : public ShellFixture {
protected:
    RootViewTest() : ShellFixture(false) {}

    MainWindow& window()
    {
        if (!app) {
            makeApp().launch();
            processEvents();
        }
        return *app->mainWindow();
    }
    ContentView& content() { return *window().content(); }
};

}  // namespace

TEST_F(RootViewTest, LoadingShowsNoTitleAndKeepsItsScreenWhenTheLineChanges)
{
    ContentView& view = content();
    model->setPhase(ModelPhase::checking());
    auto* loading = qobject_cast<LoadingPhase*>(view.screen());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->text().toStdString(), "Checking Messages access…");
    // Bare, yet not empty: the window systems write the application's name for an empty title.
    const auto bare = [this] {
        const QString title = window().windowTitle();
        return !title.isEmpty() && title.trimmed().isEmpty() && window().windowHandle() != nullptr &&
               window().windowHandle()->title() == title;
    };
    EXPECT_TRUE(bare()) << "\"" << window().windowTitle().toStdString() << "\"";
    // The bare title bar still leaves screen readers a window they can name.
    const auto readersName = [this] { return QAccessible::queryAccessibleInterface(&window())->text(QAccessible::Name); };
    EXPECT_EQ(readersName().toStdString(), "Ostrel");
    // A screen reader meets the line once, as the text it is, not again as the screen's name.
    const auto readAs = [](QAccessibleInterface* node, const QString& line, auto& self) -> std::vector<QAccessible::Role> {
        std::vector<QAccessible::Role> found;
        if (node == nullptr)
            return found;
        if (node->text(QAccessible::Name) == line || node->text(QAccessible::Description) == line)
            found.push_back(node->role());
        for (int i = 0; i < node->childCount(); ++i)
            for (QAccessible::Role role : self(node->child(i), line, self))
                found.push_back(role);
        return found;
    };
    const std::vector<QAccessible::Role> once{QAccessible::StaticText};
    EXPECT_EQ(readAs(QAccessible::queryAccessibleInterface(loading), loading->text(), readAs), once);

    model->setPhase(ModelPhase::of(ModelPhase::Kind::loadingConversations));
    EXPECT_EQ(view.screen(), loading);
    EXPECT_EQ(loading->text().toStdString(), "Finding your conversations…");
    EXPECT_TRUE(bare()) << "\"" << window().windowTitle().toStdString() << "\"";
    // The Window menu lists it by the application's name.
    QMenu* windows = window().menuBar()->actions().value(5)->menu();
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    ASSERT_FALSE(windows->actions().isEmpty());
    EXPECT_EQ(windows->actions().constLast()->text().toStdString(), "Ostrel");
    EXPECT_EQ(readAs(QAccessible::queryAccessibleInterface(loading), loading->text(), readAs), once);

    EXPECT_EQ(readersName().toStdString(), "Ostrel");

    model->setPhase(ModelPhase::of(ModelPhase::Kind::empty));
    EXPECT_EQ(window().windowTitle().toStdString(), "Ostrel");
    EXPECT_EQ(readersName(), window().windowTitle()) << "the name follows the title once there is one";
}

TEST_F(RootViewTest, AFailureShowsTheFixedTitleAndItsMessage)
{
    content();
    for (const char* message : {"file is not a database", ""}) {
        model->setPhase(ModelPhase::failed(message));
        auto* screen = qobject_cast<ErrorView*>(content().screen());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title().toStdString(), "Ostrel could not read your messages");
        EXPECT_EQ(screen->message().toStdString(), message);
        EXPECT_EQ(window().windowTitle().toStdString(), "Ostrel");
    }
}

TEST_F(RootViewTest, RandomBytesAsTheDatabaseEndInAFailure)
{
    test::writeFile(home.chatDB(), std::string(4096, '\x5a') + "random bytes that are no database");
    window();
    home.settle();
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::failed) << model->phase().text();
    auto* screen = qobject_cast<ErrorView*>(content().screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title().toStdString(), "Ostrel could not read your messages");
}

TEST_F(RootViewTest, TheDatabaseScreensFollowThePhase)
{
    content();
    model->setPhase(ModelPhase::of(ModelPhase::Kind::noDatabase));
    auto* screen = qobject_cast<NoDatabaseGuidanceView*>(content().screen());
    ASSERT_NE(screen, nullptr);
    model->setPhase(ModelPhase::downloading(10));
    auto* downloading = qobject_cast<DownloadingView*>(content().screen());
    ASSERT_NE(downloading, nullptr);
    model->setPhase(ModelPhase::downloading(12345));
    EXPECT_EQ(content().screen(), downloading) << "a new count keeps the screen";
    EXPECT_EQ(downloading->countLine().toStdString(), "12,345 messages so far");
}

TEST_F(RootViewTest, TheGateWrapsEachScreenAndTheSheetLiesOverIt)
{
    ContentView& view = content();
    int wrapped = 0;
    view.setGate([&wrapped](std::unique_ptr<QWidget> screen) {
        ++wrapped;
        return screen.release();
    });
    model->setPhase(ModelPhase::of(ModelPhase::Kind::empty));
    EXPECT_EQ(wrapped, 2);

    OverlayHost* sheet = view.sheetHost();
    EXPECT_FALSE(sheet->isVisible());
    auto content = std::make_unique<QWidget>();
    content->resize(400, 300);
    QWidget* shown = content.get();
    sheet->present(std::move(content));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->geometry(), view.rect());
    // Centred to the pixel: an odd leftover height puts it half a pixel off either way.
    EXPECT_LE((shown->geometry().center() - view.rect().center()).manhattanLength(), 1);
    int dismissals = 0;
    QObject::connect(sheet, &OverlayHost::dismissRequested, [&dismissals] { ++dismissals; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &escape);
    EXPECT_EQ(dismissals, 1);
    sheet->dismiss();
    EXPECT_FALSE(sheet->isVisible());
}

namespace {

class MainViewTest : public ShellFixture {
protected:
    MainView* page()
    {
        if (!app) {
            makeApp().launch();
            processEvents();
        }
        return qobject_cast<MainView*>(app->mainWindow()->content()->screen());
    }
};

}  // namespace

TEST_F(MainViewTest, TheColumnsKeepTheirBoundsAtEverySize)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    for (const QSize size : {QSize(1120, 740), QSize(820, 520), QSize(1900, 900), QSize(2600, 600)}) {
        app->mainWindow()->resize(size);
        processEvents();
        const QList<int> sizes = view->splitter()->sizes();
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_GE(sizes[0], 240) << size.width();
        EXPECT_LE(sizes[0], 360) << size.width();
        EXPECT_GE(sizes[1], 520) << size.width();
    }
    app->mainWindow()->resize(1120, 740);
    processEvents();
}

TEST_F(MainViewTest, OpensTheFirstConversationAndWarmsTheDripASecondLater)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(model->conversations().empty());
    EXPECT_EQ(model->selectedID(), model->conversations().front().id);
    EXPECT_EQ(dripLoads, 0);
    home.advance(std::chrono::milliseconds(999), std::chrono::milliseconds(999));
    EXPECT_EQ(dripLoads, 0);
    home.advance(std::chrono::milliseconds(1), std::chrono::milliseconds(1));
    EXPECT_EQ(dripLoads, 1);
    EXPECT_EQ(announcer.label(), view->announcerLabel());
    announcer.announce("Copied");
    EXPECT_TRUE(test::processEventsUntil([view] { return !view->announcerLabel()->isWaiting(); }));
    EXPECT_EQ(view->announcerLabel()->text().toStdString(), "Copied");
}

TEST_F(MainViewTest, ASettingsRequestOpensSettingsAtItsTab)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->settingsWindow(), nullptr);
    model->setSettingsRequest(SettingsTab::prompts);
    EXPECT_EQ(model->settingsRequest(), std::nullopt);
    ASSERT_NE(app->settingsWindow(), nullptr);
    home.advance(std::chrono::milliseconds(400), std::chrono::milliseconds(100));
    EXPECT_EQ(home.settings.string("prefs.selectedTab"), "prompts");

    // The same tab again is handled again; nothing opens nothing.
    app->settingsWindow()->close();
    processEvents();
    model->setSettingsRequest(SettingsTab::prompts);
    EXPECT_NE(app->settingsWindow(), nullptr);
    app->settingsWindow()->close();
    processEvents();
    model->setSettingsRequest(std::nullopt);
    EXPECT_EQ(app->settingsWindow(), nullptr);
}

TEST_F(MainViewTest, ARequestMadeBeforeThePageIsHandledWhenItShows)
{
    model->setSettingsRequest(SettingsTab::transcript);
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(model->settingsRequest(), std::nullopt);
    EXPECT_NE(app->settingsWindow(), nullptr);
}

// The header floats over the open transcript at the height its layout asks for: at the
// smallest window (unfolded from its line) and at the default one with the inspector open,
// its controls stack, and each of them (the AI choice under the timeline strip too) shows
// whole inside the panel.
TEST_F(MainViewTest, TheHeaderShowsEveryControlWholeAtTheSmallestWindowAndBesideTheInspector)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    home.settle();
    struct Case {
        QSize size;
        bool inspector;
    };
    for (const Case& shown : {Case{QSize(820, 520), false}, Case{QSize(1120, 740), true}}) {
        app->mainWindow()->resize(shown.size);
        auto* detail = view->findChild<TranscriptDetail*>();
        ASSERT_NE(detail, nullptr);
        detail->setShowInspector(shown.inspector);
        home.settle();
        processEvents();
        auto* header = view->findChild<PageHeader*>();
        ASSERT_NE(header, nullptr);
        if (view->chrome().compact()) {
            header->compactLine()->click();
            processEvents();
        }
        ASSERT_FALSE(view->chrome().compact());
        ASSERT_NE(header->strip(), nullptr) << "the open conversation has a timeline";
        EXPECT_EQ(header->controlsLayout(), PageHeader::Layout::stacked);
        QWidget* panel = header->fitSentence()->parentWidget()->parentWidget();
        for (QWidget* control : {static_cast<QWidget*>(header->howMuch()), header->strip(),
                                 static_cast<QWidget*>(header->whichAI()), static_cast<QWidget*>(header->fitSentence())}) {
            ASSERT_TRUE(control->isVisible());
            // What of the control its parents up to the panel leave in sight.
            const QRect whole(control->mapTo(panel, QPoint(0, 0)), control->size());
            QRect seen = whole.intersected(panel->rect());
            for (QWidget* inside = control->parentWidget(); inside != panel; inside = inside->parentWidget())
                seen = seen.intersected(QRect(inside->mapTo(panel, QPoint(0, 0)), inside->size()));
            EXPECT_TRUE(seen == whole) << shown.size.width() << "x" << shown.size.height() << ": "
                                             << control->metaObject()->className() << " is cut to " << seen.height()
                                             << " of its " << control->height() << " points";
        }
        const QRect which(header->whichAI()->mapTo(panel, QPoint(0, 0)), header->whichAI()->size());
        const QRect fit(header->fitSentence()->mapTo(panel, QPoint(0, 0)), header->fitSentence()->size());
        EXPECT_LT(which.bottom(), fit.top()) << "the fit sentence lies over the AI choice";
    }
}

namespace {

// What of the transcript shows between the page header's glass and the action bar's: the
// band's height, the card's, and the lines of text that lie whole inside the band.
struct TranscriptBand {
    double height = 0;
    int card = 0;
    std::vector<QRectF> lines;
    QRectF barGlass;
    QPushButton* jump = nullptr;
    QRectF jumpBox;
};

TranscriptBand transcriptBand(MainView& view)
{
    TranscriptBand band;
    auto* header = view.findChild<PageHeader*>();
    auto* text = view.findChild<TranscriptTextView*>();
    auto* bar = view.findChild<ActionBar*>();
    EXPECT_TRUE(header != nullptr && text != nullptr && bar != nullptr);
    if (header == nullptr || text == nullptr || bar == nullptr)
        return band;
    auto* panel = header->findChild<GlassPanel*>(QString(), Qt::FindDirectChildrenOnly);
    auto* capsule = bar->findChild<GlassCluster*>();
    EXPECT_TRUE(panel != nullptr && capsule != nullptr);
    if (panel == nullptr || capsule == nullptr)
        return band;
    QWidget* card = bar->parentWidget();
    for (QPushButton* button : text->parentWidget()->findChildren<QPushButton*>())
        if (button->accessibleName() == QStringLiteral("Jump to latest messages"))
            band.jump = button;
    const auto inCard = [card](const QWidget* widget, const QRectF& box) {
        return box.translated(QPointF(widget->mapTo(card, QPoint(0, 0))));
    };
    const QRectF glass = inCard(panel, panel->surfaceRect());
    band.barGlass = inCard(capsule, capsule->surfaceRect());
    if (band.jump != nullptr)
        band.jumpBox = inCard(band.jump, QRectF(band.jump->rect()));
    band.height = band.barGlass.top() - glass.bottom();
    band.card = card->height();
    text->eachShownParagraph(0, text->viewport()->height(), [&](UnitRange, const QTextLayout& layout, QPointF origin) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QRectF line = inCard(text->viewport(), layout.lineAt(i).naturalTextRect().translated(origin));
            if (line.top() >= glass.bottom() && line.bottom() <= band.barGlass.top())
                band.lines.push_back(line);
        }
        return true;
    });
    return band;
}

}  // namespace

// At the smallest window a conversation opens with its header folded into its line, so the
// transcript gets the room: between the line and the action bar at least 40 % of the card and
// five whole lines of text, the title and the date line first, with the jump button clear of
// the text and of the bar. A taller window gives the header its full form back.
TEST_F(MainViewTest, TheSmallestWindowGivesTheTranscriptFiveLinesAndTwoFifthsOfTheColumn)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    app->mainWindow()->resize(820, 520);
    home.settle();
    auto* detail = view->findChild<TranscriptDetail*>();
    ASSERT_NE(detail, nullptr);
    detail->setShowInspector(false);
    std::vector<std::string> ids;
    for (const Conversation& conversation : model->conversations())
        ids.push_back(conversation.id);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        model->select(id);
        home.settle();
        processEvents();
        EXPECT_TRUE(view->chrome().compact()) << "the header opens in its line";
        const TranscriptBand band = transcriptBand(*view);
        ASSERT_NE(band.jump, nullptr);
        EXPECT_GE(band.height, 0.4 * band.card) << "the text's band is " << band.height << " of a card " << band.card
                                                << " tall";
        EXPECT_GE(band.lines.size(), 5U) << "whole lines between the header and the action bar";
        if (band.jump->isVisible()) {
            EXPECT_FALSE(band.jumpBox.intersects(band.barGlass)) << "the jump button lies on the action bar";
            for (const QRectF& line : band.lines)
                EXPECT_FALSE(line.intersects(band.jumpBox)) << "a line at " << line.top() << " under the jump button";
        }
    }
    // Room again: the header folded for want of it unfolds.
    app->mainWindow()->resize(1120, 740);
    home.settle();
    processEvents();
    EXPECT_FALSE(view->chrome().compact());
    app->mainWindow()->resize(820, 520);
    home.settle();
    processEvents();
    EXPECT_TRUE(view->chrome().compact());
}

// The timeline opened from the menu unfolds the header; its Done gives the page back as it
// was: at the smallest window the header rests in its line again and the transcript has its
// two fifths and five lines, while a window with room keeps the full header and its band.
TEST_F(MainViewTest, DoneOnTheTimelineGivesTheSmallestWindowItsTranscriptBack)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    struct Case {
        QSize size;
        bool folded;
        double share;
        size_t lines;
    };
    for (const Case& shown : {Case{QSize(820, 520), true, 0.4, 5}, Case{QSize(1024, 640), false, 0.5, 9}}) {
        SCOPED_TRACE(shown.size.width());
        app->mainWindow()->resize(shown.size);
        home.settle();
        auto* detail = view->findChild<TranscriptDetail*>();
        ASSERT_NE(detail, nullptr);
        detail->setShowInspector(false);
        home.settle();
        processEvents();
        const TranscriptBand before = transcriptBand(*view);
        detail->commands().toggleTimeline();
        home.settle();
        processEvents();
        ASSERT_TRUE(view->chrome().timelineExpanded());
        EXPECT_FALSE(view->chrome().compact()) << "the timeline shows in the full header";
        auto* header = view->findChild<PageHeader*>();
        ASSERT_TRUE(header != nullptr && header->strip() != nullptr);
        auto* timelineHeader = header->strip()->findChild<TimelineHeader*>();
        ASSERT_NE(timelineHeader, nullptr);
        timelineHeader->doneButton()->click();
        home.settle();
        processEvents();
        EXPECT_FALSE(view->chrome().timelineExpanded());
        EXPECT_EQ(view->chrome().compact(), shown.folded);
        const TranscriptBand after = transcriptBand(*view);
        EXPECT_GE(after.height, shown.share * after.card - 1)
            << "the text's band is " << after.height << " of a card " << after.card << " tall";
        EXPECT_GE(after.lines.size(), shown.lines) << "whole lines between the header and the action bar";
        EXPECT_EQ(after.height, before.height) << "the page is not as it was before the timeline";
    }
}

// The contacts notice and the page's toolbar share the line over the card: at the smallest
// window the notice's sentence and its link still show whole, the toolbar's buttons giving up
// their words (not their names) to make room, and they take them back in a wider window.
TEST_F(MainViewTest, TheContactsNoticeShowsWholeBesideTheToolbarAtTheSmallestWindow)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    model->setContactsGranted(false);
    struct Case {
        QSize size;
        bool words;
    };
    for (const Case& shown : {Case{QSize(820, 520), false}, Case{QSize(1120, 740), true}}) {
        SCOPED_TRACE(shown.size.width());
        app->mainWindow()->resize(shown.size);
        home.settle();
        processEvents();
        auto* detail = view->findChild<TranscriptDetail*>();
        ASSERT_NE(detail, nullptr);
        QLabel* numbers = nullptr;
        for (QLabel* label : detail->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Showing phone numbers.") && label->isVisible())
                numbers = label;
        QAbstractButton* link = nullptr;
        for (QAbstractButton* button : detail->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Turn on Contacts to see names") && button->isVisible())
                link = button;
        ASSERT_TRUE(numbers != nullptr && link != nullptr);
        // Tab reaches the link alone: the sentence beside it goes with it for readers.
        EXPECT_EQ(link->accessibleDescription(), numbers->text());
        for (QWidget* part : {static_cast<QWidget*>(numbers), static_cast<QWidget*>(link)}) {
            EXPECT_GE(part->width(), part->sizeHint().width()) << part->metaObject()->className() << " is cut";
            EXPECT_GE(part->mapTo(detail, QPoint(0, 0)).x(), 0) << part->metaObject()->className();
        }
        PageToolbar* toolbar = detail->toolbar();
        ASSERT_NE(toolbar, nullptr);
        const QRect notice(link->mapTo(detail, QPoint(0, 0)), link->size());
        for (QToolButton* button : {toolbar->findButton(), toolbar->rawButton(), toolbar->inspectorButton()}) {
            const QRect at(button->mapTo(detail, QPoint(0, 0)), button->size());
            EXPECT_FALSE(at.intersects(notice)) << button->accessibleName().toStdString();
            EXPECT_LE(at.right(), detail->width() - 1) << button->accessibleName().toStdString();
            EXPECT_FALSE(button->accessibleName().isEmpty());
            EXPECT_EQ(button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon, shown.words)
                << button->accessibleName().toStdString();
        }
    }
}

TEST_F(MainViewTest, TheWindowStartsWithTheKeyboardInTheConversationList)
{
    // The window takes the keyboard while it still shows the loading screen; the page comes later.
    model->setPhase(ModelPhase::of(ModelPhase::Kind::loadingConversations));
    makeApp().launch();
    processEvents();
    MainWindow* window = app->mainWindow();
    QApplication::setActiveWindow(window);
    processEvents();
    model->setPhase(ModelPhase::of(ModelPhase::Kind::ready));
    processEvents();
    MainView* view = qobject_cast<MainView*>(window->content()->screen());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(view->sidebar()->list()));
}

TEST_F(MainViewTest, AControlThatGoesWithTheKeyboardLeavesItInTheConversationList)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(app->mainWindow());
    processEvents();
    // A sheet's button at start, say: the only control the keyboard has been on.
    auto* passing = new QPushButton(QStringLiteral("Not Now"), view);
    passing->show();
    passing->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), passing);
    delete passing;
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(view->sidebar()->list()));
}

// An item brought into view while the inspector opens beside the page (as Review does): the
// page holds it in view as the header folds or unfolds and the page changes height, and that
// is not the reader's scrolling, so the header settles instead of folding and unfolding for as
// long as the window is open. Conversations short and long: a short page's scroll range itself
// changes with the header.
TEST_F(MainViewTest, APageHoldingAnItemInViewLetsTheHeaderSettle)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    auto* detail = view->findChild<TranscriptDetail*>();
    ASSERT_NE(detail, nullptr);
    std::vector<std::string> ids;
    for (const Conversation& conversation : model->conversations())
        ids.push_back(conversation.id);
    for (const std::string& id : ids) {
        model->select(id);
        processEvents();
        const auto length = static_cast<int64_t>(toUtf16(model->payloadText()).size());
        for (const int64_t at : {length / 2, length - 8}) {
            SCOPED_TRACE(id + " at " + std::to_string(at) + " of " + std::to_string(length));
            detail->setShowInspector(false);
            view->chrome().reset();
            processEvents();
            const TextRange item{at, 4};
            model->setSelectionOutputRange(item);
            model->navigate(item);
            detail->setShowInspector(true);
            for (int round = 0; round < 10; ++round)
                processEvents();
            int changes = 0;
            const QMetaObject::Connection counting =
                QObject::connect(&view->chrome(), &PageChrome::compactChanged, [&changes] { ++changes; });
            for (int round = 0; round < 40; ++round)
                processEvents();
            QObject::disconnect(counting);
            EXPECT_EQ(changes, 0) << "the header went on folding and unfolding";
        }
    }
}

// A selection's Redact button stands over the text: while the tour shows a step it does not,
// bright above the tour's dimmed page (the selection left by Find, say); once the tour ends
// it is back for the selection that still stands.
TEST_F(MainViewTest, ASelectionsRedactButtonStaysUnderTheTour)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    home.settle();
    processEvents();
    auto* transcript = view->findChild<TranscriptView*>();
    ASSERT_TRUE(processEventsUntil([&] {
        home.settle();
        return transcript != nullptr && transcript->surface()->text() != nullptr && !transcript->surface()->isIndexing();
    }));
    ASSERT_TRUE(model->renderedResult() && !model->renderedResult()->spans().empty());
    const auto body = model->renderedResult()->spans().front().outputBody;
    transcript->surface()->setSelection({body.location, body.length});
    ASSERT_TRUE(processEventsUntil([&] { return transcript->controlOpacity(FloatingControl::redact) >= 1; }));
    TourController& tour = TourController::shared();
    tour.start(TourController::Audience::existing);
    processEvents();
    ASSERT_TRUE(tour.step().has_value()) << "the tour did not start";
    int steps = 0;
    for (; tour.step().has_value(); ++steps) {
        SCOPED_TRACE(steps);
        EXPECT_TRUE(processEventsUntil([&] { return transcript->controlOpacity(FloatingControl::redact) <= 0; }))
            << "the Redact button shows over the tour";
        tour.next();
        processEvents();
    }
    EXPECT_GT(steps, 1) << "the tour ended before it showed its steps";
    EXPECT_TRUE(processEventsUntil([&] { return transcript->controlOpacity(FloatingControl::redact) >= 1; }))
        << "the selection's button is not back after the tour";
    tour.stop();
}

// The Custom tip explains the open timeline from below the header: shown as the tips show it
// (the card the page marks for it), it covers none of the header's words and choices under
// the timeline (the AI choice, the fit sentence, the flagged items' line), nor the action bar
// (at the smallest window, where the header fills the page, it stands beside the header).
TEST_F(MainViewTest, TheCustomTipCoversNoneOfTheHeadersChoices)
{
    MainView* view = page();
    ASSERT_NE(view, nullptr);
    for (const QSize size : {QSize(820, 520), QSize(1024, 640), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        app->mainWindow()->resize(size);
        home.settle();
        auto* detail = view->findChild<TranscriptDetail*>();
        ASSERT_NE(detail, nullptr);
        detail->setShowInspector(false);
        processEvents();
        auto* header = view->findChild<PageHeader*>();
        ASSERT_NE(header, nullptr);
        if (!view->chrome().timelineExpanded())
            detail->commands().toggleTimeline();
        processEvents();
        ASSERT_FALSE(view->chrome().compact());
        ASSERT_TRUE(view->chrome().timelineExpanded());
        QWidget* window = app->mainWindow();
        const std::map<QString, TourAnchors::TipMark> marks = TourAnchors::tips(window);
        const auto mark = marks.find(QStringLiteral("CustomRangeTip"));
        ASSERT_NE(mark, marks.end());
        ASSERT_EQ(mark->second.view, header->strip());
        TipPopover tip(mark->first, mark->second.view, mark->second.edge, window, mark->second.clearOf);
        tip.show();
        processEvents();
        const QRect card(tip.mapTo(window, QPoint(0, 0)), tip.size());
        EXPECT_TRUE(window->rect().contains(card)) << "the tip leaves the window";
        if (size.width() == 820)
            EXPECT_EQ(tip.arrow(), TipPopover::Arrow::trailing) << "the tip is not beside the header";
        auto* bar = view->findChild<ActionBar*>();
        auto* capsule = bar != nullptr ? bar->findChild<GlassCluster*>() : nullptr;
        ASSERT_NE(capsule, nullptr);
        for (QWidget* part : {static_cast<QWidget*>(header->whichAI()), static_cast<QWidget*>(header->fitSentence()),
                              static_cast<QWidget*>(header->foundLine()), static_cast<QWidget*>(capsule)}) {
            if (!part->isVisible())
                continue;
            const QRect at(part->mapTo(window, QPoint(0, 0)), part->size());
            EXPECT_FALSE(card.intersects(at)) << "the tip from y " << card.top() << " covers the "
                                              << part->metaObject()->className() << " at y " << at.top();
        }
    }
}
