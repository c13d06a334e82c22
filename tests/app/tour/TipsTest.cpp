#include "app/page/PageChrome.h"
#include "app/tour/OstrelTips.h"
#include "app/tour/TipPopover.h"
#include "app/tour/TipsHookup.h"

#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "app/tourcore/TourAnchors.h"

#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/platform/MemorySettings.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr double day = 86'400.0;
const Date monday{1'800'000'000.0};  // 2027-01-15 08:00 UTC; the tests run in UTC

class TipEngineTest : public ::testing::Test {
protected:
    TipEngineTest()
    {
        OstrelTips::define(engine);
        engine.configure(settings);
    }

    MemorySettings settings;
    TipEngine engine;
};

TEST_F(TipEngineTest, EachTipShowsOnceAndAtMostOneTipADay)
{
    engine.donate(QLatin1String(OstrelTips::redacted));
    engine.donate(QLatin1String(OstrelTips::customRangeOpened));
    const QString undo = QLatin1String(OstrelTips::undoRedactTip);
    const QString range = QLatin1String(OstrelTips::customRangeTip);
    ASSERT_TRUE(engine.shouldDisplay(undo, monday));
    engine.markDisplayed(undo, monday);
    EXPECT_TRUE(engine.shouldDisplay(undo, monday));  // the one on screen stays
    EXPECT_FALSE(engine.shouldDisplay(range, monday));
    engine.setHidden(undo);

    // Later the same day: the day is taken; the next day the other tip may show, the
    // first one never again.
    EXPECT_FALSE(engine.shouldDisplay(range, Date{monday.unixSeconds + 10 * 3600}));
    EXPECT_TRUE(engine.shouldDisplay(range, Date{monday.unixSeconds + day}));
    EXPECT_FALSE(engine.shouldDisplay(undo, Date{monday.unixSeconds + 3 * day}));

    // The state is the settings': a new engine over them agrees.
    TipEngine again;
    OstrelTips::define(again);
    again.configure(settings);
    EXPECT_EQ(again.displayCount(undo), 1);
    EXPECT_EQ(again.donations(QLatin1String(OstrelTips::redacted)), 1);
    EXPECT_FALSE(again.configure(settings));
}

TEST_F(TipEngineTest, RulesPauseAndInvalidationKeepATipAway)
{
    const QString range = QLatin1String(OstrelTips::customRangeTip);
    EXPECT_FALSE(engine.shouldDisplay(range, monday));  // no donation yet
    engine.donate(QLatin1String(OstrelTips::customRangeOpened));
    engine.setParameter(QLatin1String(OstrelTips::paused), true);
    EXPECT_FALSE(engine.shouldDisplay(range, monday));
    engine.setParameter(QLatin1String(OstrelTips::paused), false);
    EXPECT_TRUE(engine.shouldDisplay(range, monday));
    engine.invalidate(range);
    EXPECT_FALSE(engine.shouldDisplay(range, Date{monday.unixSeconds + 9 * day}));
}

TEST_F(TipEngineTest, WrongTypedStateReadsAsAbsent)
{
    settings.setBoolean("tips.engine.event.redacted.donations", true);
    settings.setString("tips.engine.parameter.+paused", "true");
    settings.setString("tips.engine.tip.UndoRedactTip.invalidated", "yes");
    settings.setString("tips.engine.lastDisplay", "yesterday");
    EXPECT_EQ(engine.donations(QLatin1String(OstrelTips::redacted)), 0);
    EXPECT_FALSE(engine.parameter(QLatin1String(OstrelTips::paused)));
    engine.donate(QLatin1String(OstrelTips::redacted));
    EXPECT_TRUE(engine.shouldDisplay(QLatin1String(OstrelTips::undoRedactTip), monday));
}

TEST(QuickCopyReadinessTest, AWeekAfterFirstUseOrThreeCopiesWhileTheHotKeyWorks)
{
    const double week = 604'800.0;
    struct Case {
        std::optional<std::string> firstUse;  // none: never stored
        std::optional<std::string> copies;
        double secondsLater;
        bool hotKey;
        bool ready;
    };
    const std::string first = isoDateText(monday);
    const std::vector<Case> cases{
        {first, std::nullopt, week, true, true},
        {first, "2", week - 1, true, false},
        {first, "3", 0, true, true},
        {first, "3", week, false, false},
        {"not a date", "2", 10 * week, true, false},
        {"not a date", "3", 0, true, true},
        {first, "many", week - 1, true, false},
    };
    for (const Case& each : cases) {
        MemorySettings settings;
        if (each.firstUse)
            settings.setString(OstrelTips::firstUseKey, *each.firstUse);
        if (each.copies)
            settings.setString(OstrelTips::copyCountKey, *each.copies);
        TipEngine engine;
        OstrelTips::define(engine);
        OstrelTips::configure(engine, settings, Date{monday.unixSeconds + each.secondsLater}, each.hotKey);
        EXPECT_EQ(engine.parameter(QLatin1String(OstrelTips::quickCopyReady)), each.ready)
            << each.firstUse.value_or("-") << " " << each.copies.value_or("-") << " " << each.secondsLater;
        // A stored first use is never replaced.
        EXPECT_EQ(settings.string(OstrelTips::firstUseKey), each.firstUse.value_or(isoDateText(Date{monday.unixSeconds + each.secondsLater})));
    }
}

// An engine of its own, every tip defined, over fresh settings.
struct OwnTips {
    OwnTips()
    {
        OstrelTips::define(engine);
        engine.configure(settings);
    }

    MemorySettings settings;
    TipEngine engine;
};

// A view of `frame` at `top` that the custom-range tip points at.
QWidget* customRangeView(QWidget& frame, int top)
{
    auto* view = new QWidget(&frame);
    view->setGeometry(100, top, 300, 40);
    ostrelTip(view, QLatin1String(OstrelTips::customRangeTip), QStringLiteral("bottom"));
    return view;
}

class TipsHookupTest : public ::testing::Test {
protected:
    TipsHookupTest()
    {
        OstrelTips::define(engine);
        engine.configure(home.settings);
        model = home.makeModel();
        window.resize(800, 600);
        hookup = new TipsHookup(&window, {*model, home.settings, home.scheduler, engine, [this] { return tour; },
                                          [] { return true; },
                                          [this](const QString& text) { spoken.push_back(text); }});
    }

    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    TipEngine engine;
    QWidget window;
    TipsHookup* hookup = nullptr;
    bool tour = false;
    std::vector<QString> spoken;
};

TEST_F(TipsHookupTest, EventsDuringATourStepAreDroppedAndCopiesCountOncePerFlash)
{
    tour = true;
    hookup->tourChanged();
    model->setUserRedactions(1);
    EXPECT_EQ(engine.donations(QLatin1String(OstrelTips::redacted)), 0);
    tour = false;
    hookup->tourChanged();
    model->setUserRedactions(2);
    EXPECT_EQ(engine.donations(QLatin1String(OstrelTips::redacted)), 1);

    model->setDidCopy(true);
    model->setDidCopy(true);  // still on: the same flash
    model->setDidCopy(false);
    model->setDidCopy(true);
    EXPECT_EQ(home.settings.string(OstrelTips::copyCountKey), "2");
}

TEST_F(TipsHookupTest, PausedUntilThePageIsReadyAndATipShowsWhereThePageMarksIt)
{
    // The model was never started: not ready, so the tips wait.
    EXPECT_TRUE(hookup->paused());
    EXPECT_TRUE(engine.parameter(QLatin1String(OstrelTips::paused)));

    // With the pause lifted, a marked view gets its eligible tip, and closing it puts it away.
    engine.setParameter(QLatin1String(OstrelTips::paused), false);
    auto* header = new QWidget(&window);
    header->setGeometry(100, 100, 300, 40);
    ostrelTip(header, QLatin1String(OstrelTips::undoRedactTip), QStringLiteral("bottom"));
    window.show();
    engine.donate(QLatin1String(OstrelTips::redacted));
    ASSERT_NE(hookup->popover(), nullptr);
    EXPECT_EQ(hookup->popover()->tip(), QLatin1String(OstrelTips::undoRedactTip));
    EXPECT_EQ(hookup->popover()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(hookup->popover()->accessibleName(), QStringLiteral("Changed your mind? Ctrl+Z\u00A0undoes\u00A0it."));
    // It never takes the focus: screen readers hear it through the live label as it shows.
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken.front(), hookup->popover()->spoken());
    EXPECT_TRUE(spoken.front().startsWith(hookup->popover()->accessibleName())) << spoken.front().toStdString();
    // It fades in on the window's clock.
    EXPECT_DOUBLE_EQ(hookup->popover()->opacity(), 0.0);
    EXPECT_NE(hookup->popover()->graphicsEffect(), nullptr);
    home.scheduler.advance(std::chrono::milliseconds(80));
    EXPECT_GT(hookup->popover()->opacity(), 0.0);
    home.scheduler.advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(hookup->popover()->opacity(), 1.0);
    EXPECT_EQ(hookup->popover()->graphicsEffect(), nullptr);
    hookup->popover()->closeButton()->click();
    EXPECT_TRUE(engine.invalidated(QLatin1String(OstrelTips::undoRedactTip)));
}

// A tip goes with the view it points at: the timeline's custom range tip must not stay over
// the header once the timeline has closed (its view hidden, or gone).
TEST_F(TipsHookupTest, ATipLeavesWhenTheViewItPointsAtHidesOrGoes)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the view destroyed" : "the view hidden");
        OwnTips own;
        QWidget frame;
        frame.resize(800, 600);
        auto* shownHookup = new TipsHookup(&frame, {*model, own.settings, home.scheduler, own.engine,
                                                    [] { return false; }, [] { return true; }, {}});
        own.engine.setParameter(QLatin1String(OstrelTips::paused), false);
        QPointer<QWidget> strip = customRangeView(frame, 100);
        frame.show();
        own.engine.donate(QLatin1String(OstrelTips::customRangeOpened));
        ASSERT_NE(shownHookup->popover(), nullptr);
        QPointer<TipPopover> tip = shownHookup->popover();
        if (destroy)
            delete strip.data();
        else
            strip->hide();
        test::processEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return tip.isNull() || !tip->isVisible();
        });
        EXPECT_TRUE(tip.isNull() || !tip->isVisible()) << "the tip stays over the header";
        EXPECT_EQ(shownHookup->popover(), nullptr);
    }
}

// A page built again replaces the view a tip points at: the tip moves to the view marked for
// it now and stays on screen, heard once. A view that hides and shows again takes its tip along.
TEST_F(TipsHookupTest, ATipFollowsItsViewBuiltAgainAndComesBackWithAViewShownAgain)
{
    OwnTips own;
    QWidget frame;
    frame.resize(800, 600);
    int heard = 0;
    auto* shownHookup = new TipsHookup(&frame, {*model, own.settings, home.scheduler, own.engine, [] { return false; },
                                                [] { return true; }, [&](const QString&) { ++heard; }});
    own.engine.setParameter(QLatin1String(OstrelTips::paused), false);
    QPointer<QWidget> first = customRangeView(frame, 100);
    frame.show();
    own.engine.donate(QLatin1String(OstrelTips::customRangeOpened));
    ASSERT_NE(shownHookup->popover(), nullptr);
    ASSERT_EQ(heard, 1);

    QWidget* second = customRangeView(frame, 200);
    second->show();
    delete first.data();
    const bool moved = test::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shownHookup->popover() != nullptr && shownHookup->popover()->anchor() == second;
    });
    ASSERT_TRUE(moved) << "the tip went with the view the page replaced";
    EXPECT_TRUE(shownHookup->popover()->isVisible());
    EXPECT_EQ(heard, 1) << "a tip that moves is not said again";

    second->hide();
    ASSERT_TRUE(test::processEventsUntil([&] { return shownHookup->popover() == nullptr; }));
    second->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return shownHookup->popover() != nullptr; }))
        << "the tip comes back with its view";
    EXPECT_TRUE(shownHookup->popover()->isVisible());
}

// A tip on screen is reached with Tab right after the controls of its view, says which tip it
// is, and closes from the keyboard with Escape or with its close button, the keyboard going
// back to the control it came from.
TEST_F(TipsHookupTest, TabReachesATipWhichClosesFromTheKeyboardAndGivesTheKeyboardBack)
{
    struct Case {
        const char* way;
        Qt::Key key;
        bool backwards;  // reached with Shift+Tab from the control after the tip
    };
    const Case cases[] = {{"Escape", Qt::Key_Escape, false}, {"Space on Close", Qt::Key_Space, false},
                          {"Escape, from the control after", Qt::Key_Escape, true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.way);
        OwnTips own;
        TipEngine& tips = own.engine;
        QWidget shown;
        shown.resize(800, 600);
        auto* before = new QPushButton(QStringLiteral("Before"), &shown);
        before->setGeometry(10, 10, 80, 30);
        auto* header = new QWidget(&shown);
        header->setGeometry(100, 100, 300, 40);
        new QPushButton(QStringLiteral("Inside"), header);
        auto* after = new QPushButton(QStringLiteral("After"), &shown);
        after->setGeometry(10, 500, 80, 30);
        // The view's last control comes later than the control after it in the window's chain.
        auto* inside = new QPushButton(QStringLiteral("Inside, later"), header);
        inside->move(120, 0);
        ostrelTip(header, QLatin1String(OstrelTips::undoRedactTip), QStringLiteral("bottom"));
        TipsHookup shownHookup(&shown, {*model, own.settings, home.scheduler, tips, [] { return false; },
                                        [] { return true; }, [](const QString&) {}});
        tips.setParameter(QLatin1String(OstrelTips::paused), false);
        shown.show();
        QApplication::setActiveWindow(&shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown, 60000));
        tips.donate(QLatin1String(OstrelTips::redacted));
        TipPopover* tip = shownHookup.popover();
        ASSERT_NE(tip, nullptr);
        QToolButton* close = tip->closeButton();

        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(tip);
        EXPECT_EQ(card->role(), QAccessible::Grouping);
        EXPECT_EQ(card->text(QAccessible::Name), tip->accessibleName());
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(close);
        EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Close"));
        EXPECT_EQ(button->text(QAccessible::Description), tip->spoken());

        // The control after the tip in Tab order, where Shift+Tab comes from.
        QWidget* next = close->nextInFocusChain();
        while (next != close && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, before) << "the tip comes after the view's last control, the window's last";
        QWidget* from = each.backwards ? next : inside;
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab, each.backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(close->hasFocus()) << "the keyboard is on "
                                       << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                       : std::string("nothing"));
        QTest::keyClick(close, each.key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tips.invalidated(QLatin1String(OstrelTips::undoRedactTip)));
        EXPECT_EQ(QApplication::focusWidget(), from);
    }
}

TEST(TipsRulesTest, UndoingARedactionInTheSameViewPutsTheTipAway)
{
    using TipsRules::RedactionCount;
    const RedactionCount before{std::string("a"), DatePreset::all, std::nullopt, 3};
    struct Case {
        RedactionCount after;
        bool tour;
        bool undone;
    };
    const std::vector<Case> cases{
        {{std::string("a"), DatePreset::all, std::nullopt, 2}, false, true},
        {{std::string("a"), DatePreset::all, std::nullopt, 2}, true, false},
        {{std::string("a"), DatePreset::all, std::nullopt, 4}, false, false},
        {{std::string("b"), DatePreset::all, std::nullopt, 0}, false, false},
        {{std::string("a"), DatePreset::year, std::nullopt, 0}, false, false},
        {{std::string("a"), DatePreset::all, DateRange{Date{0}, Date{1}}, 0}, false, false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(TipsRules::undoneRedaction(before, each.after, each.tour), each.undone) << each.after.count;
    const RedactionCount none{std::nullopt, DatePreset::all, std::nullopt, 1};
    EXPECT_FALSE(none.sameView(none));
}

// The custom range tip comes with the open timeline and points at it from below, clear of the
// choices above it that it explains; closing the timeline (Done, or a preset chosen) takes it along.
TEST_F(TipsHookupTest, TheCustomRangeTipSitsBelowTheOpenTimelineAndGoesWhenItCloses)
{
    engine.setParameter(QLatin1String(OstrelTips::paused), false);
    PageChrome chrome;
    hookup->setChrome(&chrome);
    auto* choices = new QWidget(&window);
    choices->setGeometry(100, 40, 300, 40);
    auto* strip = customRangeView(window, 100);
    window.show();
    chrome.setTimelineExpanded(true);
    ASSERT_NE(hookup->popover(), nullptr);
    QPointer<TipPopover> tip = hookup->popover();
    EXPECT_GE(tip->geometry().top(), strip->geometry().bottom()) << "the card covers the timeline";
    EXPECT_FALSE(tip->geometry().intersects(choices->geometry())) << "the card covers the range choices";

    chrome.setTimelineExpanded(false);
    test::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tip.isNull() || !tip->isVisible();
    });
    EXPECT_TRUE(tip.isNull() || !tip->isVisible()) << "the tip stays after the timeline closed";
    EXPECT_EQ(hookup->popover(), nullptr);
    // Seen with the timeline: opening it again brings it no more.
    chrome.setTimelineExpanded(true);
    EXPECT_EQ(hookup->popover(), nullptr);
}

// The custom range tip shows the pointer's way; a screen reader hears the keyboard's first.
TEST_F(TipsHookupTest, TheCustomRangeTipSpeaksTheKeyboardsWayFirst)
{
    engine.setParameter(QLatin1String(OstrelTips::paused), false);
    auto* strip = new QWidget(&window);
    strip->setGeometry(100, 100, 300, 40);
    ostrelTip(strip, QLatin1String(OstrelTips::customRangeTip), QStringLiteral("bottom"));
    window.show();
    engine.donate(QLatin1String(OstrelTips::customRangeOpened));
    ASSERT_NE(hookup->popover(), nullptr);
    ASSERT_EQ(spoken.size(), 1u);
    const QString said = spoken.front();
    const qsizetype keys = said.indexOf(QStringLiteral("Left and Right move the start date"));
    const qsizetype drag = said.indexOf(QStringLiteral("Drag across the timeline, or press Ctrl+Alt+Shift+T to trim to fit."));
    EXPECT_TRUE(said.startsWith(QStringLiteral("Custom "))) << said.toStdString();
    EXPECT_GE(keys, 0) << said.toStdString();
    EXPECT_GT(drag, keys) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Return opens exact date fields"))) << said.toStdString();
    // What shows is the message alone.
    auto* message = hookup->popover()->findChild<QLabel*>(QStringLiteral("tipMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Drag across the timeline, or press Ctrl+Alt+Shift+T to trim to fit."));
}

}  // namespace
}  // namespace ostrel
