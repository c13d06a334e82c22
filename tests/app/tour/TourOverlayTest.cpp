/*
 * Runs the tour's overlay over a small window and checks what a user meets: the offer, the dimmed
 * stage with its cut-out, the cards coming and going, the keyboard, and the ways a tour ends. The
 * fixture marks widgets as tour targets, and the overlay follows the controller and the model.
 * Tests advance the home's scheduler by hand, so delays and animations are checked at chosen
 * moments. Most begin with offered() or startTour() and let a second pass when they need the
 * motion finished. Widgets released with deleteLater go when the test sends the deferred deletes
 * itself.
 */
#include "app/tour/TourOverlay.h"

#include "app/tour/TourCards.h"
#include "app/tour/TourEntranceEffect.h"
#include "app/tour/TourQuickCopyCard.h"
#include "app/tour/TourStage.h"
#include "app/tourcore/TourAnchors.h"

#include "app/page/PageChrome.h"
#include "app/paper/SmallDistill.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/support/AppTestSupport.h"
#include "app/support/StripedBackdrop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// A window like the main one: a split view with a sidebar column and a page column, the
// tour's overlay over it, and a tour of its own over the home's settings.
class TourOverlayTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        // The reduced-motion setting is shared by the whole process, so it is put in a known state
        // before the overlay exists and again in TearDown, where a test may have left it on.
        Motion::setReduceMotion(false);
        ReadyModelTest::SetUp();
        auto* layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* split = new QSplitter(&host);
        sidebar = new QWidget;
        page = new QWidget;
        split->addWidget(sidebar);
        split->addWidget(page);
        split->setSizes({280, 920});
        layout->addWidget(split);
        // Marking a widget as a target is how the overlay finds the spot for a step. The sidebar
        // serves the first step, the range widget the second and the button the copy step.
        tourTarget(sidebar, TourTarget::sidebar);
        auto* range = new QWidget(page);
        range->setGeometry(40, 20, 240, 32);
        tourTarget(range, TourTarget::howMuch);
        copyButton = new QPushButton(QStringLiteral("Copy"), page);
        copyButton->setGeometry(700, 700, 120, 32);
        tourTarget(copyButton, TourTarget::copy);
        // The overlay gets its outside world handed in. Announcements land in `spoken` instead of
        // reaching a screen reader, and the tour is the fixture's own, so tests can move it
        // directly.
        overlay = new TourOverlay(
            TourOverlay::Services{*model, home.scheduler, chrome,
                                  [this](const QString& text) { spoken.push_back(text); }, &tour},
            split);
        // The window must be shown and laid out before anything is measured. Settling then lets
        // the model's pending work finish, and the second round of events lets the widgets react
        // to it.
        host.resize(1200, 800);
        host.show();
        QApplication::processEvents();
        home.settle();
        QApplication::processEvents();
    }

    // Lets the conversation the overlay chose load, then waits the offer's delay.
    void offered()
    {
        // The order matters: the offer's delay is counted once the conversation has loaded, so
        // advancing the clock first would be lost time.
        home.settle();
        QApplication::processEvents();
        home.scheduler.advance(TourOverlay::offerDelay);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        Motion::setReduceMotion(false);
        ReadyModelTest::TearDown();
    }

    // Null when there is no card or when the card is of another kind, so tests that read a title
    // check or know the step beforehand.
    TourTooltip* tooltip() const { return qobject_cast<TourTooltip*>(overlay->card()); }
    // Offers the tour the first time; starts it again on later calls.
    void startTour()
    {
        // The offer comes once a session. A test that loops over cases has used it up after the
        // first, so later rounds start the tour directly, whatever the seen mark says.
        if (!started) {
            offered();
            started = true;
        } else {
            tour.start(TourController::Audience::existing);
        }
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_EQ(tour.step(), TourStep::who);
    }

    // The window goes before the tour and page state it uses.
    PageChrome chrome;
    TourController tour{TourStore(&home.settings)};
    QWidget host;
    QWidget* sidebar = nullptr;
    QWidget* page = nullptr;
    QPushButton* copyButton = nullptr;
    TourOverlay* overlay = nullptr;
    std::vector<QString> spoken;
    bool started = false;
};

TEST_F(TourOverlayTest, TheFirstLaunchSelectsAConversationAndOffersTheTourOnceItHasLoaded)
{
    home.settle();
    QApplication::processEvents();
    ASSERT_TRUE(model->selectedID()) << "the first conversation is chosen";
    ASSERT_TRUE(model->detail().is(PageDetail::Kind::loaded));
    // One millisecond short of the delay nothing may have started, and the next one starts it,
    // which pins the delay from both sides.
    home.scheduler.advance(TourOverlay::offerDelay - 1ms);
    EXPECT_FALSE(tour.step());
    home.scheduler.advance(1ms);
    ASSERT_EQ(tour.step(), TourStep::who);
    EXPECT_EQ(tour.audience(), TourController::Audience::existing);
    ASSERT_NE(tooltip(), nullptr);
    EXPECT_EQ(tooltip()->title().toStdString(), "Who");
    EXPECT_EQ(tooltip()->accessibleName().toStdString(), "Tour");
}

// A moment after it appears the card's text takes the keyboard, which readers speak with the
// card around it; it is announced only where the keyboard cannot reach it, so a step is
// heard once, never as the card and again as a notice.
TEST_F(TourOverlayTest, TheCardIsSpokenOnceAMomentAfterItAppears)
{
    offered();
    ASSERT_EQ(tour.step(), TourStep::who);
    // Focus reports depend on the active window, so the test makes the host active itself instead
    // of relying on the desktop.
    QApplication::setActiveWindow(&host);
    home.scheduler.advance(TourTextBlock::focusDelay);
    auto* text = qobject_cast<TourTextBlock*>(QApplication::focusWidget());
    ASSERT_NE(text, nullptr) << "the card's text has the keyboard";
    EXPECT_EQ(text->accessibleName().toStdString(),
              "Ostrel has a new look. Here is where everything lives. Who, step 1 of 7. "
              "Pick a conversation. Search finds names and messages.");
    // The message reads the front of an empty list, which is harmless: gtest evaluates what is
    // streamed only when the check fails.
    EXPECT_TRUE(spoken.empty()) << "heard through the keyboard's arrival alone: " << spoken.front().toStdString();

    // In a window that is not the active one the keyboard reaches no reader: announced.
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(host.isActiveWindow());
    tour.next();
    home.scheduler.advance(TourTextBlock::focusDelay);
    // Still one entry in total: the first step added none, and the second was announced once.
    ASSERT_EQ(spoken.size(), 1U);
    EXPECT_TRUE(spoken.front().startsWith("How much, step 2 of 7.")) << spoken.front().toStdString();
}

TEST_F(TourOverlayTest, TheSidebarIsUncoveredAndClicksElsewhereAreTaken)
{
    offered();
    ASSERT_EQ(tour.step(), TourStep::who);
    // Both points are taken in their own widget, carried to the window and then moved into the
    // overlay's coordinates, the ones its mask and the stage's ring are compared in.
    const QPoint inSidebar = sidebar->mapTo(&host, QPoint(100, 300)) - overlay->pos();
    const QPoint onPage = page->mapTo(&host, QPoint(400, 300)) - overlay->pos();
    // A widget gets no mouse events outside its mask, so a point left out of it is one where
    // clicks reach the sidebar below.
    EXPECT_FALSE(overlay->mask().contains(inSidebar));
    EXPECT_TRUE(overlay->mask().contains(onPage));
    ASSERT_FALSE(overlay->stage()->ring().empty());
    EXPECT_TRUE(overlay->stage()->ring().front().contains(inSidebar));
    EXPECT_EQ(overlay->side(), TourSide::trailing);
    EXPECT_GT(overlay->card()->geometry().left(), sidebar->width());
}

TEST_F(TourOverlayTest, ArrowKeysMoveTheTourAndEscapeEndsItSeen)
{
    offered();
    ASSERT_EQ(tour.step(), TourStep::who);
    // The keys go to the window and not to the card, so this covers moving the tour while the
    // keyboard is elsewhere in it.
    QTest::keyClick(&host, Qt::Key_Right);
    EXPECT_EQ(tour.step(), TourStep::howMuch);
    EXPECT_EQ(tooltip()->title().toStdString(), "How much");
    QTest::keyClick(&host, Qt::Key_Left);
    EXPECT_EQ(tour.step(), TourStep::who);
    QTest::keyClick(&host, Qt::Key_Escape);
    EXPECT_FALSE(tour.step());
    EXPECT_EQ(home.settings.string("tour.seenVersion"), "1");
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(TourOverlayTest, TheCutOutGlidesBetweenStepsAndLaterCardsSlideInAMomentAfter)
{
    struct Case {
        bool reduce;
        bool moves;  // the cut-out glides and a later card slides in after 0.1 s
    };
    // Both cases run the same script. The first visit to the second step records where the cut-out
    // and the card come to rest; the second visit watches them get there.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Motion::setReduceMotion(c.reduce);
        startTour();
        TourStage& stage = *overlay->stage();
        EXPECT_DOUBLE_EQ(stage.opacity(), 0.0) << "the stage fades in, also under reduced motion";
        home.scheduler.advance(1s);
        EXPECT_DOUBLE_EQ(stage.opacity(), 1.0);
        EXPECT_DOUBLE_EQ(overlay->entrance(), 1.0);
        const TourStage::Cutout onSidebar = stage.cutout();
        tour.next();
        home.scheduler.advance(1s);
        const TourStage::Cutout settled = stage.cutout();
        // If both steps had the same holes, the checks on gliding below would say nothing.
        ASSERT_NE(settled, onSidebar) << "the next step has other holes";
        const QPoint resting = overlay->card()->pos();

        tour.back();
        home.scheduler.advance(1s);
        tour.next();
        // Right after the move a gliding cut-out is still on the sidebar, whereas under reduced
        // motion it is already at its final place.
        EXPECT_EQ(stage.cutout(), c.moves ? onSidebar : settled) << c.reduce;
        EXPECT_DOUBLE_EQ(overlay->entrance(), 0.0) << c.reduce;
        // A sliding card starts 6 points from its resting place, along one axis, so the Manhattan
        // length is the plain distance.
        EXPECT_EQ((overlay->card()->pos() - resting).manhattanLength(), c.moves ? 6 : 0) << c.reduce;
        // 96 ms is chosen to fall just inside the card's 0.1 s wait: the cut-out is already under
        // way while the card has not begun. Under reduced motion there is no wait, and the card is
        // partly in.
        home.scheduler.advance(96ms);
        if (c.moves) {
            EXPECT_NE(stage.cutout(), onSidebar);
            EXPECT_NE(stage.cutout(), settled);
        }
        EXPECT_EQ(overlay->entrance() > 0, !c.moves) << "a later card waits 0.1 s unless motion is reduced";
        home.scheduler.advance(1s);
        EXPECT_EQ(stage.cutout(), settled);
        EXPECT_EQ(overlay->card()->pos(), resting);
        EXPECT_EQ(overlay->card()->graphicsEffect(), nullptr) << "an arrived card is drawn directly";
        // Ended and left to finish, so that nothing still fading reaches into the next case.
        tour.skip();
        home.scheduler.advance(1s);
    }

    // A card slides away from the spot into place; the first card and reduced motion do not slide.
    struct Offset {
        TourSide side;
        bool scales;
        bool reduce;
        double entrance;
        QPointF offset;
    };
    // The offset is 6 points times what is left of the entrance, towards the spot. A card above
    // its spot starts 6 lower, and one on the leading side at 0.5 is still 3 to the right. Centred
    // cards, cards that scale, reduced motion and a finished entrance give no offset.
    for (const Offset o : {Offset{TourSide::top, false, false, 0, {0, 6}}, Offset{TourSide::bottom, false, false, 0, {0, -6}},
                           Offset{TourSide::leading, false, false, 0.5, {3, 0}},
                           Offset{TourSide::trailing, false, false, 0, {-6, 0}},
                           Offset{TourSide::center, false, false, 0, {}}, Offset{TourSide::top, true, false, 0, {}},
                           Offset{TourSide::top, false, true, 0, {}}, Offset{TourSide::top, false, false, 1, {}}})
        EXPECT_EQ(TourOverlay::entranceOffset(o.side, o.scales, o.reduce, o.entrance), o.offset)
            << static_cast<int>(o.side) << " " << o.scales << " " << o.reduce << " " << o.entrance;
}

TEST_F(TourOverlayTest, TheEndOpensTheCutOutToTheWindowWhileTheStageFadesThenHidesIt)
{
    const TourStage::Cutout hole{QRectF(10, 20, 100, 40), QRectF(10, 20, 100, 40), 12};
    // With an exit of 0.5 and a reach of 1000 the hole grows 500 to each side, from x 10 to -490
    // and from 100 wide to 1100. Up and down it grows by half its height of 40, so y goes from 20
    // to 0 and the height to 80. The radius takes the same 500, from 12 to 512.
    const TourStage::Cutout half = TourStage::opened(hole, 0.5, 1000);
    EXPECT_EQ(half.first, QRectF(-490, 0, 1100, 80)) << "by half the width sideways, half its height up and down";
    EXPECT_DOUBLE_EQ(half.radius, 512);
    // An exit of 0 must give back the very same hole, or the drawing would jump as the leaving
    // begins.
    EXPECT_EQ(TourStage::opened(hole, 0, 1000), hole);

    for (const bool reduce : {false, true}) {
        Motion::setReduceMotion(reduce);
        startTour();
        home.scheduler.advance(1s);
        TourStage& stage = *overlay->stage();
        const TourStage::Cutout before = stage.cutout();
        QTest::keyClick(&host, Qt::Key_Escape);
        ASSERT_FALSE(tour.step());
        // Ending the tour does not hide the stage at once: it stays visible, marked as leaving,
        // until its fade is over.
        EXPECT_TRUE(stage.isVisible()) << reduce;
        EXPECT_TRUE(stage.leaving());
        home.scheduler.advance(64ms);
        EXPECT_GT(stage.opacity(), 0.0) << reduce;
        EXPECT_LT(stage.opacity(), 1.0) << reduce;
        EXPECT_EQ(stage.exit() > 0, !reduce) << "under reduced motion the stage only fades";
        EXPECT_EQ(stage.cutout(), before) << "the holes stay; only the drawing opens them";
        // 264 ms after Escape the fade is done and the stage is hidden.
        home.scheduler.advance(200ms);
        EXPECT_FALSE(stage.isVisible()) << reduce;
        // A new start has to clear what the last exit left, or the stage would come back with its
        // holes already opened.
        startTour();
        EXPECT_TRUE(stage.isVisible());
        EXPECT_FALSE(stage.leaving());
        EXPECT_DOUBLE_EQ(stage.exit(), 0.0);
        tour.skip();
        home.scheduler.advance(1s);
    }
}

TEST_F(TourOverlayTest, TheFirstCardAndTheQuickCopyCardGrowInFromTheEdgeFacingTheSpot)
{
    struct Case {
        bool reduce;
        double first;      // the first card's scale as it starts to come in
        double quickCopy;  // the Quick Copy card's
    };
    // Under reduced motion the scale stays at 1 from start to end, so the bounds further down
    // allow just that value, and the card comes in by fading alone.
    for (const Case c : {Case{false, 0.96, 0.96}, Case{true, 1, 1}}) {
        Motion::setReduceMotion(c.reduce);
        startTour();
        auto* effect = qobject_cast<TourEntranceEffect*>(overlay->card()->graphicsEffect());
        ASSERT_NE(effect, nullptr) << c.reduce;
        EXPECT_DOUBLE_EQ(effect->scale(), c.first) << c.reduce;
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
        // The card's surface is its contents rectangle; the margins around it do not count when
        // the anchor is worked out.
        const QRectF surface(overlay->card()->contentsRect());
        ASSERT_EQ(overlay->side(), TourSide::trailing) << "the card stands right of the sidebar";
        // The card stands to the right of its spot, so it grows from the middle of its left edge.
        EXPECT_EQ(effect->anchor(), QPointF(surface.left(), surface.center().y()));
        home.scheduler.advance(64ms);
        EXPECT_GT(effect->opacity(), 0.0);
        EXPECT_LT(effect->opacity(), 1.0);
        EXPECT_GE(effect->scale(), c.first);
        EXPECT_LE(effect->scale(), 1.0);
        home.scheduler.advance(1s);
        EXPECT_EQ(overlay->card()->graphicsEffect(), nullptr) << "an arrived card is drawn directly";

        tour.next();
        // Fetched again because the step brought a new card with an effect of its own; the earlier
        // effect went when its card arrived.
        effect = qobject_cast<TourEntranceEffect*>(overlay->card()->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->scale(), 1.0) << "a later card slides instead";
        // Five more moves lead from the second step to the seventh.
        for (int i = 0; i < 5; ++i)
            tour.next();
        ASSERT_EQ(tour.step(), TourStep::quickCopy);
        effect = qobject_cast<TourEntranceEffect*>(overlay->card()->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->scale(), c.quickCopy) << c.reduce;
        EXPECT_EQ(effect->anchor(), QRectF(overlay->card()->contentsRect()).center()) << "centred: from its middle";
        tour.skip();
        home.scheduler.advance(1s);
    }

    const QRectF surface(10, 20, 300, 170);
    struct Anchor {
        TourSide side;
        QPointF anchor;
    };
    // The anchor is the middle of the edge nearest the spot. For this surface the centre is (160,
    // 105), the bottom edge is at 20 + 170 = 190 and the right edge at 10 + 300 = 310, so a card
    // above its spot grows from (160, 190). Cards inside or centred grow from the centre.
    for (const Anchor a : {Anchor{TourSide::top, {160, 190}}, Anchor{TourSide::bottom, {160, 20}},
                           Anchor{TourSide::leading, {310, 105}}, Anchor{TourSide::trailing, {10, 105}},
                           Anchor{TourSide::inside, {160, 105}}, Anchor{TourSide::center, {160, 105}}})
        EXPECT_EQ(TourOverlay::entranceAnchor(a.side, surface), a.anchor) << static_cast<int>(a.side);
    // The scale runs from 0.96 to 1 with the entrance, so half-way is 0.96 + 0.04 / 2 = 0.98.
    // Cards that do not scale, and reduced motion, stay at 1 even at the very start.
    EXPECT_DOUBLE_EQ(TourOverlay::entranceScale(true, false, 0.5), 0.98);
    EXPECT_DOUBLE_EQ(TourOverlay::entranceScale(true, false, 1), 1.0);
    EXPECT_DOUBLE_EQ(TourOverlay::entranceScale(false, false, 0), 1.0);
    EXPECT_DOUBLE_EQ(TourOverlay::entranceScale(true, true, 0), 1.0);
}

TEST_F(TourOverlayTest, UnderReducedMotionEachStepBringsAFreshScrimThatFadesIn)
{
    for (const bool reduce : {false, true}) {
        Motion::setReduceMotion(reduce);
        startTour();
        home.scheduler.advance(1s);
        TourStage& stage = *overlay->stage();
        // Kept from the first step, because under reduced motion this is the scrim that should be
        // fading out after the move.
        const TourStage::Cutout onSidebar = stage.cutout();
        EXPECT_FALSE(stage.fadingScrim()) << "the first step's scrim fades in with the stage";
        tour.next();
        // With motion the same stage glides to its new holes, so there is no second scrim, and the
        // rest of the loop has nothing to look at.
        if (!reduce) {
            EXPECT_FALSE(stage.fadingScrim()) << "the cut-out glides instead";
            tour.skip();
            home.scheduler.advance(1s);
            continue;
        }
        const TourStage::Cutout onRange = stage.cutout();
        ASSERT_NE(onRange, onSidebar) << "the new step's holes at once: nothing slides";
        ASSERT_TRUE(stage.fadingScrim());
        // Two scrims are drawn for a while: the old one with the sidebar's hole, and the new one,
        // whose freshness rises from 0.
        EXPECT_EQ(*stage.fadingScrim(), onSidebar);
        EXPECT_DOUBLE_EQ(stage.freshness(), 0.0);
        home.scheduler.advance(80ms);
        EXPECT_GT(stage.freshness(), 0.0);
        EXPECT_LT(stage.freshness(), 1.0);
        // Half-way, the old hole is half covered by the new scrim and half its own.
        QImage picture(stage.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from a transparent picture makes the alpha read below the stage's own dimming
        // and nothing else.
        picture.fill(Qt::transparent);
        stage.render(&picture);
        // 200 points below the middle of the old hole, still inside the sidebar but outside the
        // new hole. The other point lies 300 points right of and below the new hole, where the
        // dimming is complete.
        const QPoint inSidebarOnly = onSidebar.first.center().toPoint() + QPoint(0, 200);
        const QPoint elsewhere(onRange.first.right() + 300, onRange.first.bottom() + 300);
        ASSERT_FALSE(onRange.first.contains(inSidebarOnly));
        const int partly = qAlpha(picture.pixel(inSidebarOnly));
        const int full = qAlpha(picture.pixel(elsewhere));
        // More than nothing, because the new scrim has begun to cover the old hole, and less than
        // the full dimming, because it has not finished.
        EXPECT_GT(partly, 0);
        EXPECT_LT(partly, full);
        home.scheduler.advance(1s);
        EXPECT_FALSE(stage.fadingScrim());
        EXPECT_EQ(stage.cutout(), onRange);
        tour.skip();
        home.scheduler.advance(1s);
    }
}

TEST_F(TourOverlayTest, AReplacedCardFadesOutWhereItStoodWithoutTakingClicks)
{
    // The leaving picture is found by its object name under the window, since the overlay's card()
    // already means the next card or none.
    const auto leaving = [this] { return host.findChild<QWidget*>(QStringLiteral("tourLeavingCard")); };
    // Renders onto a transparent picture, so the alpha at the point tells how far the widget has
    // faded.
    const auto alphaAt = [](QWidget* widget, QPoint point) {
        QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        widget->render(&picture);
        return qAlpha(picture.pixel(point));
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    for (const Case& c : {Case{"next step", [this] { tour.next(); }}, Case{"end", [this] { tour.skip(); }}}) {
        startTour();
        home.scheduler.advance(1s);
        // Read before the change, because afterwards this card is no longer the overlay's.
        const QRect stood = overlay->card()->geometry();
        const QPoint middle = QRect(QPoint(0, 0), stood.size()).center();
        c.change();
        QWidget* picture = leaving();
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(picture->geometry(), stood) << c.name;
        // With this attribute Qt passes mouse events to what lies below, so a fading picture
        // cannot swallow a click meant for the new card or the page.
        EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
        const int before = alphaAt(picture, middle);
        // Nearly opaque at first: the picture takes the card's place without a visible jump and
        // fades from there.
        EXPECT_GT(before, 200) << c.name;
        home.scheduler.advance(80ms);
        const int midway = alphaAt(picture, middle);
        EXPECT_GT(midway, 0) << c.name;
        EXPECT_LT(midway, before) << c.name;
        home.scheduler.advance(1s);
        // Advancing the scheduler does not run Qt's deferred deletes, and without sending them the
        // picture could still be found though it was released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(leaving(), nullptr) << c.name;
        // After "next step" the tour is still running and has to be ended before the next round,
        // whereas "end" has already done so.
        if (tour.step())
            tour.skip();
        home.scheduler.advance(1s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TourOverlayTest, TheCopyStepDropsOntoTheCopyButtonOnceUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        Motion::setReduceMotion(reduce);
        startTour();
        // Five moves lead from the first step to the copy step.
        for (int i = 0; i < 5; ++i)
            tour.next();
        ASSERT_EQ(tour.step(), TourStep::copy);
        home.scheduler.advance(TourOverlay::dropDelay - 1ms);
        auto* drop = host.findChild<SmallDistill*>();
        // The drop's widget may not exist yet, or may be left from an earlier round with plays
        // counted, so the test compares the difference and not the total.
        const int before = drop ? drop->plays() : 0;
        home.scheduler.advance(1ms);
        drop = host.findChild<SmallDistill*>();
        EXPECT_EQ((drop ? drop->plays() : 0) - before, reduce ? 0 : 1) << reduce;
        if (!reduce) {
            // It falls through the dimmed part onto the button: drawn over the stage,
            // above the button's middle.
            ASSERT_NE(drop, nullptr);
            // Qt draws sibling widgets in the order of their parent's child list, so a later index
            // means drawn on top.
            const QWidgetList layers = host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            EXPECT_GT(layers.indexOf(drop), layers.indexOf(overlay->stage()));
            const QRect button(copyButton->mapTo(&host, QPoint(0, 0)), copyButton->size());
            EXPECT_TRUE(drop->isVisible());
            // One point of slack, because the centres of whole-number rectangles are rounded.
            EXPECT_LE(std::abs(drop->geometry().center().x() - button.center().x()), 1);
            EXPECT_LT(drop->geometry().top(), button.top() - 40);
        }
        // Leaving the step before the drop's time plays nothing.
        tour.back();
        // The step is left again at half the delay, so its time passes while another step is
        // showing, and the count must stay as it was.
        tour.next();
        home.scheduler.advance(TourOverlay::dropDelay / 2);
        tour.next();
        home.scheduler.advance(1s);
        EXPECT_EQ((drop ? drop->plays() : 0) - before, reduce ? 0 : 1) << reduce;
        tour.skip();
        home.scheduler.advance(1s);
    }
}

TEST_F(TourOverlayTest, ChoosingAConversationMovesOnAfterHalfASecondUnlessTheTourMovedFirst)
{
    offered();
    ASSERT_EQ(tour.step(), TourStep::who);
    // The test needs a second conversation to choose, as the first is already selected when the
    // tour is offered.
    ASSERT_GE(model->conversations().size(), 2U);
    model->select(model->conversations()[1].id);
    // The choice is acted on after 500 ms, checked one millisecond before and at the moment
    // itself.
    home.scheduler.advance(499ms);
    EXPECT_EQ(tour.step(), TourStep::who);
    home.scheduler.advance(1ms);
    EXPECT_EQ(tour.step(), TourStep::howMuch);

    tour.back();
    model->select(model->conversations()[0].id);
    // 200 ms into the wait the user moves on by hand. When the wait ends 300 ms later the tour
    // must stay on the second step and not go on to the third.
    home.scheduler.advance(200ms);
    QTest::keyClick(&host, Qt::Key_Right);
    ASSERT_EQ(tour.step(), TourStep::howMuch);
    home.scheduler.advance(300ms);
    EXPECT_EQ(tour.step(), TourStep::howMuch) << "the delayed advance found the tour moved";
}

TEST_F(TourOverlayTest, APresetChangeMovesOnlyTheHowMuchStep)
{
    offered();
    // A preset change on the first step is not what that step asks for, so even a full second
    // later nothing has moved.
    model->setPreset(DatePreset::thirtyDays);
    home.scheduler.advance(1s);
    EXPECT_EQ(tour.step(), TourStep::who);
    tour.next();
    model->setPreset(DatePreset::all);
    // On the How much step the wait is 700 ms, longer than after choosing a conversation.
    home.scheduler.advance(699ms);
    EXPECT_EQ(tour.step(), TourStep::howMuch);
    home.scheduler.advance(1ms);
    EXPECT_EQ(tour.step(), TourStep::whichAI);
}

TEST_F(TourOverlayTest, ASheetEndsTheTourUnseenAndItIsNotOfferedAgain)
{
    offered();
    ASSERT_EQ(tour.step(), TourStep::who);
    // Showing What's New stands for a sheet opening over the window; the overlay learns of it from
    // the model.
    model->setShowingWhatsNew(true);
    QApplication::processEvents();
    EXPECT_FALSE(tour.step());
    EXPECT_FALSE(home.settings.contains("tour.seenVersion"));
    model->setShowingWhatsNew(false);
    // Two seconds after the sheet has gone the tour is still away, although no seen mark was
    // written: the session's offer is spent.
    home.scheduler.advance(2s);
    EXPECT_FALSE(tour.step());
}

// Hiding a window hides its children from a list taken before the first of them hears of
// it; the page's Hide ends the tour, and anything the tour frees on the spot is still on
// that list. Under the sanitizer the walk reads the freed widget unnoticed (Qt itself is not
// instrumented), so the test watches for the freeing itself.
TEST_F(TourOverlayTest, TheWindowGoingAwayEndsTheTourUnseenWithoutFreeingWidgetsWhileItHides)
{
    const std::pair<const char*, std::function<void(QWidget&)>> ways[] = {
        {"closed", [](QWidget& window) { window.close(); }},
        {"hidden", [](QWidget& window) { window.hide(); }},
    };
    for (const auto& [way, goAway] : ways) {
        SCOPED_TRACE(way);
        startTour();
        ASSERT_NE(overlay->card(), nullptr);
        // Turns null when the card is destroyed, which lets the test tell a card released for
        // later from one already gone.
        QPointer<QWidget> card = overlay->card();
        QStringList freed;
        std::vector<QMetaObject::Connection> watches;
        for (QObject* child : host.findChildren<QObject*>()) {
            // The name is taken now because destroyed is sent from the QObject destructor, when
            // the object no longer knows its own class.
            const QString name = QString::fromUtf8(child->metaObject()->className());
            watches.push_back(QObject::connect(child, &QObject::destroyed, [&freed, name] { freed.push_back(name); }));
        }
        goAway(host);
        // The watches come off before the deferred deletes below, which are expected. They also
        // write to a list that ends with this round of the loop.
        for (const QMetaObject::Connection& watch : watches)
            QObject::disconnect(watch);
        EXPECT_TRUE(freed.isEmpty()) << "freed while the window hid: " << freed.join(u' ').toStdString();
        EXPECT_FALSE(tour.step());
        EXPECT_FALSE(home.settings.contains("tour.seenVersion"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(card.isNull()) << "the card goes once the window has hidden";
        // Shown again so that the second way of going away starts from a visible window.
        host.show();
        QApplication::processEvents();
    }
}

TEST_F(TourOverlayTest, AReplayWaitsForTheWelcomeThenBeginsHalfASecondLater)
{
    offered();
    tour.skip();
    // Set before the replay is asked for, so there is no moment at which the tour could begin
    // ahead of the welcome.
    model->setReplayWelcome(true);
    tour.requestReplay();
    home.scheduler.advance(2s);
    EXPECT_FALSE(tour.step()) << "setup replays the welcome first";
    model->setReplayWelcome(false);
    // The delay counts from the end of the welcome, not from the request two seconds earlier.
    home.scheduler.advance(TourOverlay::replayDelay - 1ms);
    EXPECT_FALSE(tour.step());
    home.scheduler.advance(1ms);
    EXPECT_EQ(tour.step(), TourStep::who);
    EXPECT_EQ(tour.audience(), TourController::Audience::replay);
}

TEST_F(TourOverlayTest, TheQuickCopyCardPlaysItsDemonstrationOnce)
{
    offered();
    for (int i = 0; i < 6; ++i)
        tour.next();
    auto* card = qobject_cast<TourQuickCopyCard*>(overlay->card());
    ASSERT_NE(card, nullptr);
    const QString name = TourQuickCopyCard::firstNameWord(*model);
    ASSERT_FALSE(name.isEmpty());
    const std::vector<TourQuickCopyCard::Beat> script = TourQuickCopyCard::script(3, name, false);
    const double copiedAt = script.back().at;
    // The sum follows the script: a lead-in, three key caps 0.06 s apart, their release, 0.08 s
    // for each letter and a last pause. A name of three letters would be copied at 0.96 + 0.24 +
    // 0.65 = 1.85 s.
    EXPECT_NEAR(copiedAt, 0.12 + 0.26 + 3 * 0.06 + 0.24 + 0.16 + name.size() * 0.08 + 0.65, 1e-9);
    // The script counts in seconds and the scheduler in milliseconds. Just before the last beat
    // the name is typed and the row found, but the copy has not happened.
    home.scheduler.advance(std::chrono::milliseconds(static_cast<int>(copiedAt * 1000) - 1));
    EXPECT_FALSE(card->mock()->copied());
    EXPECT_EQ(card->mock()->typed(), name);
    EXPECT_TRUE(card->mock()->found());
    home.scheduler.advance(1ms);
    EXPECT_TRUE(card->mock()->copied());
    EXPECT_EQ(card->mock()->buttonLabel().toStdString(), "Copied");
    EXPECT_EQ(overlay->side(), TourSide::center);
}

TEST_F(TourOverlayTest, TheKeyboardGoesFromCardToCardAndAtTheEndBackToWhereTheUserLastWorked)
{
    // A control the How much step points at, which the user can take the keyboard to.
    auto* lastYear = new QPushButton(QStringLiteral("Last year"), page);
    lastYear->setGeometry(40, 60, 120, 32);
    lastYear->show();
    // How the tour ends: Return on the last card, its Try It button, or Escape.
    enum class Ending { done, tryIt, escape };
    struct Case {
        const char* what;
        bool workedDuringTheTour;  // the keyboard went to Last year on the How much step
        Ending ending;
        QWidget* expected;
    };
    const Case cases[] = {
        {"Done, back to the control before the tour", false, Ending::done, copyButton},
        {"Escape on the last card, back to the control before the tour", false, Ending::escape, copyButton},
        {"Try It, back to the control before the tour", false, Ending::tryIt, copyButton},
        {"Done, back to the control used on a step", true, Ending::done, lastYear},
        {"Escape on a later card, back to the control used on a step", true, Ending::escape, lastYear},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        QApplication::setActiveWindow(&host);
        // The place the keyboard should come back to has to be set before the tour starts, as the
        // first card takes the focus soon after.
        copyButton->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), copyButton);
        startTour();
        home.scheduler.advance(TourTextBlock::focusDelay);
        ASSERT_TRUE(overlay->card()->isAncestorOf(QApplication::focusWidget())) << "the card's text has the keyboard";
        tour.next();
        ASSERT_EQ(tour.step(), TourStep::howMuch);
        // Handed from card to card at once: nowhere in between, the window would give it away.
        EXPECT_TRUE(overlay->card()->isAncestorOf(QApplication::focusWidget())) << "the next card has the keyboard";
        home.scheduler.advance(TourTextBlock::focusDelay);
        if (each.workedDuringTheTour) {
            // Moving the keyboard onto the page during a step makes this control the place to
            // return to, in place of the one from before the tour.
            lastYear->setFocus(Qt::TabFocusReason);
            tour.next();
            home.scheduler.advance(TourTextBlock::focusDelay);
            ASSERT_TRUE(overlay->card()->isAncestorOf(QApplication::focusWidget())) << "the next card takes it again";
        }
        // This case ends on the card after the How much step, which covers Escape away from the
        // last card; the others go on to the end.
        if (each.ending == Ending::escape && each.workedDuringTheTour) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            while (tour.step() != TourStep::quickCopy)
                tour.next();
            home.scheduler.advance(std::chrono::milliseconds(200));
            QWidget* card = overlay->card();
            ASSERT_TRUE(card->isAncestorOf(QApplication::focusWidget())) << "the last card has the keyboard";
            if (each.ending == Ending::escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (each.ending == Ending::done)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                for (auto* button : card->findChildren<QAbstractButton*>())
                    if (button->text() == QStringLiteral("Try It")) {
                        button->click();  // the card goes with it
                        // The list still holds the other buttons of a card that is on its way out,
                        // so the loop must not go on to them.
                        break;
                    }
        }
        QApplication::processEvents();
        ASSERT_FALSE(tour.step()) << "the tour has ended";
        EXPECT_EQ(QApplication::focusWidget(), each.expected)
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// The card holds Tab: from its text Tab goes round Back, Next and Skip tour and never out to
// the page; Return on a focused button presses that one, not Next.
TEST_F(TourOverlayTest, TheCardHoldsTabAndReturnPressesTheFocusedButton)
{
    QApplication::setActiveWindow(&host);
    startTour();
    // The third step is used because its card has both Back and Next besides Skip tour.
    tour.next();
    tour.next();
    ASSERT_EQ(tour.step(), TourStep::whichAI);
    home.scheduler.advance(TourTextBlock::focusDelay);
    QWidget* card = overlay->card();
    ASSERT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    std::vector<QString> stops;
    // Eight presses are more than the four stops expected, so the walk has to come round past the
    // last of them, which is where the keyboard could slip out to the page.
    for (int press = 0; press < 8; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now != nullptr && card->isAncestorOf(now))
            << "Tab " << press + 1 << " left the card for " << (now ? now->metaObject()->className() : "nothing");
        // The text block is not a button, so a failed cast stands for it in the list.
        auto* button = qobject_cast<QAbstractButton*>(now);
        stops.push_back(button != nullptr ? button->text() : QStringLiteral("text"));
    }
    for (const char* wanted : {"Skip tour", "Back", "Next", "text"})
        EXPECT_NE(std::find(stops.begin(), stops.end(), QString::fromUtf8(wanted)), stops.end()) << wanted;

    // The cases follow on from one another: Back goes from the third step to the second, Next
    // returns to the third, and Skip tour ends it. Had Return meant Next on the Back button, the
    // first case would land on the fourth step.
    struct Case {
        const char* button;
        std::optional<TourStep> after;
    } cases[] = {{"Back", TourStep::howMuch}, {"Next", TourStep::whichAI}, {"Skip tour", std::nullopt}};
    for (const Case& c : cases) {
        // Lets a new card's text take the keyboard first; otherwise it could do so after the
        // button was focused and take the key press.
        home.scheduler.advance(TourTextBlock::focusDelay);
        QAbstractButton* pressed = nullptr;
        for (auto* button : overlay->card()->findChildren<QAbstractButton*>())
            if (button->text() == QString::fromUtf8(c.button))
                pressed = button;
        ASSERT_NE(pressed, nullptr) << c.button;
        pressed->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pressed->hasFocus()) << c.button;
        QTest::keyClick(pressed, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(tour.step(), c.after) << "Return on " << c.button;
    }
}

TEST_F(TourOverlayTest, EscapeWithTheKeyboardOnThePageLeavesItThere)
{
    startTour();
    home.scheduler.advance(TourTextBlock::focusDelay);
    QApplication::setActiveWindow(&host);
    // The user has taken the keyboard from the card to the page, so ending the tour has no focus
    // to hand back and must not move it.
    copyButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(copyButton, Qt::Key_Escape);
    ASSERT_FALSE(tour.step());
    EXPECT_EQ(QApplication::focusWidget(), copyButton);
}

TEST_F(TourOverlayTest, ReplayClosesAShownSettingsWindowAndLetsTheWelcomeGoFirst)
{
    QWidget settings;
    settings.setObjectName(QStringLiteral("settings"));
    settings.show();
    QWidget hidden;
    hidden.setObjectName(QStringLiteral("Settings"));
    int raised = 0;
    // The call hides the open settings window, runs the callback that raises the main one, asks
    // the model for the welcome and marks the replay as due. The tour itself has not started yet.
    TourController::replay(*model, [&raised] { ++raised; }, tour);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(model->replayWelcome());
    EXPECT_EQ(tour.due(), TourController::Audience::replay);
}

TEST(TourQuickCopyScript, ReducedMotionShowsTheNameAtOnceWithoutKeysOrCopy)
{
    const auto script = TourQuickCopyCard::script(3, QStringLiteral("Ana"), true);
    // Three beats are left, all at the lead-in's 0.12 s, so the panel appears in its finished
    // state without pressed keys and without claiming a copy.
    ASSERT_EQ(script.size(), 3U);
    for (const auto& beat : script) {
        EXPECT_DOUBLE_EQ(beat.at, 0.12);
        EXPECT_NE(beat.kind, TourQuickCopyCard::Beat::Kind::press);
        EXPECT_NE(beat.kind, TourQuickCopyCard::Beat::Kind::copy);
    }
    const auto empty = TourQuickCopyCard::script(3, QString(), false);
    // With no letters to type, the beat that shows the row is next to last, just before the copy.
    // Its time is the same sum without the typing: 0.12 + 0.26 + 0.18 + 0.24 + 0.16 = 0.96 s.
    EXPECT_EQ(empty[empty.size() - 2].kind, TourQuickCopyCard::Beat::Kind::find);
    EXPECT_NEAR(empty[empty.size() - 2].at, 0.12 + 0.26 + 0.18 + 0.24 + 0.16, 1e-9)
        << "an empty name shows the row 0.16 s after the keys come up";
}

// The card stands over the page's busiest parts (the header's text, the timeline): what lies
// under it must not show through at all, not even faintly across the card's own text. Over a
// backdrop of black and white lines, the card's face stays even, in either scheme.
TEST_F(TourOverlayTest, TheCardsGlassKeepsWhatLiesUnderItFromShowingThrough)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        StripedBackdrop backdrop;
        backdrop.resize(400, 400);
        setWindowColorScheme(&backdrop, scheme);
        auto* card = new TourTooltip(TourStep::howMuch, false, *model, tour, &backdrop);
        // Transparency is allowed explicitly, since that is the setting under which the lines
        // could show.
        card->setReduceTransparency(false);
        // The height follows from the width where the card can work it out, and falls back to the
        // size hint where heightForWidth gives nothing positive.
        card->setGeometry(20, 20, card->sizeHint().width(), card->heightForWidth(card->sizeHint().width()) > 0
                                                                  ? card->heightForWidth(card->sizeHint().width())
                                                                  : card->sizeHint().height());
        const QImage shot = backdrop.grab().toImage();
        // A band of the card's face left of its text, clear of its rounded corners.
        const QMargins inset = card->contentsMargins();
        const int left = card->x() + inset.left() + 3;
        // A QRect made from two points includes both, so the band is 8 points wide. It starts 3
        // points inside the surface's left edge and keeps about 24 away from its top and bottom.
        const QRect band(QPoint(left, card->y() + inset.top() + 24),
                         QPoint(left + 7, card->y() + card->height() - inset.bottom() - 25));
        const double contrast = showThrough(shot, band);
        // Text faintly seen through the card reads across the card's own: nothing shows.
        EXPECT_LT(contrast, 1.02) << "the lines show through the card at " << contrast << ":1";
    }
}

// On a page too short for the full header the tour opens it for the steps about its choices
// and folds it back into its line for the steps about the page and its action bar, which
// then get the page's room.
TEST_F(TourOverlayTest, OnACrampedPageTheHeaderIsFullOnlyForTheStepsAboutItsChoices)
{
    // A cramped page makes the header compact by itself, and the tour opens it from that state.
    chrome.setCramped(true);
    ASSERT_TRUE(chrome.compact());
    startTour();
    struct Move {
        bool forward;
        TourStep step;
        bool compact;
    };
    // The list goes forward and back across the border between whichAI and read, so folding and
    // opening are each seen more than once, and steps on the same side leave the header as it is.
    const Move moves[] = {{true, TourStep::howMuch, false}, {true, TourStep::whichAI, false},
                          {true, TourStep::read, true},     {true, TourStep::prompts, true},
                          {false, TourStep::read, true},    {false, TourStep::whichAI, false},
                          {true, TourStep::read, true},     {true, TourStep::prompts, true},
                          {true, TourStep::copy, true}};
    for (const Move& move : moves) {
        move.forward ? tour.next() : tour.back();
        QApplication::processEvents();
        ASSERT_EQ(tour.step(), move.step);
        EXPECT_EQ(chrome.compact(), move.compact) << rawValue(move.step);
    }
    // With room the header stays full through the tour.
    tour.stop();
    chrome.setCramped(false);
    // Making room is followed by an explicit unfolding, so the second tour starts from a full
    // header and any folding seen after it would come from the tour.
    chrome.setCompact(false);
    startTour();
    // Three moves lead to the read step, the first one at which the cramped page had its header
    // folded.
    for (int i = 0; i < 3; ++i)
        tour.next();
    ASSERT_EQ(tour.step(), TourStep::read);
    EXPECT_FALSE(chrome.compact());
}

}  // namespace
}  // namespace ostrel::test
