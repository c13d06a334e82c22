/*
 * Checks how TourAnchors looks up widgets marked with tourTarget or ostrelTip. The widget tests
 * each build their own Window, mark one or both of its children and ask for the marks again from
 * the window, so a lookup has to reflect the marks and the visibility of that moment. The last
 * test needs no widgets and takes each target to its name and back.
 */
#include "app/tourcore/TourAnchors.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

struct Window {
    QWidget window;
    QWidget* a = new QWidget(&window);
    QWidget* b = new QWidget(&window);
    // The children exist before the window is shown, so they become visible with it; a child of a
    // hidden window would count as hidden too.
    Window() { window.show(); }
};

TEST(TourAnchors, TheLaterMarkOfAnAreaWinsWhateverTheWidgetOrder)
{
    Window w;
    tourTarget(w.b, TourTarget::page);
    tourTarget(w.a, TourTarget::page);
    // Child a comes before b in the window, so marking in both orders shows that child order
    // doesn't decide.
    EXPECT_EQ(TourAnchors::targets(&w.window)[TourTarget::page], w.a);
    tourTarget(w.b, TourTarget::page);
    EXPECT_EQ(TourAnchors::targets(&w.window)[TourTarget::page], w.b);
}

TEST(TourAnchors, HiddenOrDestroyedViewsAreMissing)
{
    Window w;
    tourTarget(w.a, TourTarget::copy);
    tourTarget(w.b, TourTarget::prompts);
    w.a->hide();
    // Deleting a child takes it out of its parent's list, so the window doesn't delete it a second
    // time.
    delete w.b;
    EXPECT_TRUE(TourAnchors::targets(&w.window).empty());
}

TEST(TourAnchors, AHiddenLaterMarkLeavesTheShownEarlierOne)
{
    Window w;
    tourTarget(w.a, TourTarget::header);
    tourTarget(w.b, TourTarget::header);
    w.b->hide();
    EXPECT_EQ(TourAnchors::targets(&w.window)[TourTarget::header], w.a);
}

TEST(TourAnchors, TipsKeepTheirArrowEdgeAndLiveBesideTourMarks)
{
    Window w;
    tourTarget(w.a, TourTarget::timeline);
    ostrelTip(w.a, QStringLiteral("CustomRangeTip"), QStringLiteral("bottom"));
    const auto tips = TourAnchors::tips(&w.window);
    ASSERT_EQ(tips.size(), 1U);
    EXPECT_EQ(tips.at(QStringLiteral("CustomRangeTip")).view, w.a);
    EXPECT_EQ(tips.at(QStringLiteral("CustomRangeTip")).edge, QStringLiteral("bottom"));
    EXPECT_EQ(TourAnchors::targets(&w.window)[TourTarget::timeline], w.a);
}

TEST(TourAnchors, NamesGoBothWays)
{
    for (TourTarget target : allTourTargets)
        EXPECT_EQ(tourTargetNamed(tourTargetName(target)), target) << tourTargetName(target).toStdString();
    EXPECT_FALSE(tourTargetNamed(QStringLiteral("nowhere")));
}

}  // namespace
}  // namespace ostrel
