// The distill stage's timelines on the fake clock, its overlapping runs, the keyframes,
// the pinch grid and the copper silhouette.

#include "app/paper/DistillAnchor.h"
#include "app/paper/DistillOverlay.h"
#include "app/paper/DistillStage.h"
#include "app/paper/DistillTimeline.h"
#include "app/paper/DrainVeil.h"
#include "app/paper/PinchCopper.h"
#include "app/paper/PinchGrid.h"
#include "app/paper/SmallDistill.h"
#include "app/style/Motion.h"
#include "app/support/FakeScheduler.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using test::FakeScheduler;
using Target = DistillStage::Target;

std::chrono::milliseconds ms(int value)
{
    return std::chrono::milliseconds(value);
}

// A transcript column on screen with a page drawn on it, and its stage.
struct Window {
    // Order matters here: the stage is built from the clock and the column, so they are declared
    // before it and outlive it.
    FakeScheduler clock;
    QWidget column;
    int drips = 0;
    DistillStage stage{clock, &column, [this] { ++drips; }};

    Window()
    {
        column.resize(400, 300);
        column.setAutoFillBackground(true);
        column.show();
        // All three are in the coordinates of the 400 × 300 column. The page ends at y = 220, and
        // both drops land below it, at y = 270, with copy on the right and export on the left.
        stage.setPaperFrame(QRectF(20, 20, 360, 200));
        stage.setCopyPoint(QPointF(340, 270));
        stage.setExportPoint(QPointF(60, 270));
    }
};

TEST(DistillStage, NormalRunArrivesAtTheDropAndReleasesLater)
{
    Window w;
    // The two flags are reduced motion and keyboard, in that order; with both off, the full
    // drawing runs.
    w.stage.distill(Target::copy, false, false);
    ASSERT_TRUE(w.stage.run());
    EXPECT_TRUE(w.stage.run()->hasImages());
    EXPECT_EQ(w.stage.run()->ink.size(), w.stage.run()->copper.size());
    EXPECT_TRUE(w.stage.draining());
    // The landing is the point set for the run's target, here the copy point.
    EXPECT_EQ(w.stage.run()->landing, QPointF(340, 270));
    // Each deadline is caught between two steps 20 ms apart, and the notes give the time since the
    // start: arrival between 0.65 and 0.67, the end of the run between 0.90 and 0.92, the flag's
    // end between 2.20 and 2.22.
    w.clock.advance(ms(650));
    EXPECT_EQ(w.stage.landings(), 0);
    w.clock.advance(ms(20));  // 0.67
    EXPECT_FALSE(w.stage.draining());
    EXPECT_EQ(w.stage.landings(), 1);
    EXPECT_EQ(w.drips, 1);
    EXPECT_TRUE(w.stage.copyAcknowledged());
    EXPECT_EQ(w.stage.lastLanded(), Target::copy);
    w.clock.advance(ms(230));  // 0.90
    // The run outlasts its arrival, and the flag outlasts the run, so the presence of a run does
    // not tell whether a copy is still acknowledged.
    EXPECT_TRUE(w.stage.run());
    w.clock.advance(ms(20));  // 0.92
    EXPECT_FALSE(w.stage.run());
    w.clock.advance(ms(1280));  // 2.20
    EXPECT_TRUE(w.stage.copyAcknowledged());
    w.clock.advance(ms(20));  // 2.22
    EXPECT_FALSE(w.stage.copyAcknowledged());
}

TEST(DistillStage, LiftsThePageFromItsCaptureWhenThereIsOne)
{
    Window w;
    QImage page(120, 80, QImage::Format_ARGB32);
    page.fill(Qt::black);
    bool empty = false;
    // The stage asks for the page again at each run. The lambda reads the flag by reference, so
    // setting it later changes the answer for the second run only.
    w.stage.setPageCapture([&] { return empty ? QImage() : page; });
    w.stage.distill(Target::copy, false, false);
    ASSERT_TRUE(w.stage.run());
    // The capture's size differs from the paper frame's 360 × 200, which is how the test tells the
    // two sources apart.
    EXPECT_EQ(w.stage.run()->ink.size(), QSize(120, 80));
    // Past the 2.22 s at which the first run has let go of everything, so the second starts from
    // rest.
    w.clock.advance(ms(3000));
    empty = true;  // no page to capture: the column within the paper frame instead
    w.stage.distill(Target::copy, false, false);
    ASSERT_TRUE(w.stage.run());
    EXPECT_EQ(w.stage.run()->ink.size(), QSize(360, 200));
}

TEST(DrainVeil, CoversThePageWhileItsSnapshotDrainsAndFollowsItsSize)
{
    Window w;
    auto* page = new QWidget(&w.column);
    page->setGeometry(20, 20, 360, 200);
    page->show();
    // The veil's geometry is in the page's own coordinates, so it is compared with rect(), which
    // starts at 0,0, and not with the page's place at 20,20 in the column.
    auto* veil = new DrainVeil(w.stage, page);
    EXPECT_FALSE(veil->isVisible());
    w.stage.distill(Target::copy, false, false);
    ASSERT_TRUE(w.stage.draining());
    EXPECT_TRUE(veil->isVisible());
    EXPECT_EQ(veil->geometry(), page->rect());
    // No events are processed before the check, so the veil has to follow within the resize
    // itself.
    page->resize(300, 180);
    EXPECT_EQ(veil->geometry(), page->rect());
    w.clock.advance(ms(700));
    EXPECT_FALSE(w.stage.draining());
    EXPECT_FALSE(veil->isVisible());
    EXPECT_FALSE(DrainVeil::covers(true, true)) << "Reduce Motion leaves the page as it is";
}

TEST(DistillStage, ReducedAndKeyboardTimelines)
{
    struct Case {
        const char* name;
        bool reduced;
        bool keyboard;
        int arrivesBy;  // ms
        int releasedBy;
    };
    // A reduced run exists but has no images, and arrives between 110 and 130 ms. A keyboard run
    // has nothing to draw: it lands within the call to distill, and its flag goes after 1.56 s
    // instead of 2.22 s.
    const Case cases[] = {{"reduced", true, false, 130, 2220}, {"keyboard", false, true, 0, 1560}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.stage.distill(Target::exportFile, c.reduced, c.keyboard);
        EXPECT_FALSE(w.stage.draining());
        EXPECT_EQ(w.stage.run().has_value(), c.reduced);
        if (c.reduced) {
            EXPECT_FALSE(w.stage.run()->hasImages());
            w.clock.advance(ms(110));
            EXPECT_EQ(w.stage.landings(), 0);
        }
        // Brings the clock to the arrival: 130 − 110 = 20 ms more for the reduced run, none for
        // the keyboard one.
        w.clock.advance(ms(c.arrivesBy - (c.reduced ? 110 : 0)));
        EXPECT_EQ(w.stage.landings(), 1);
        EXPECT_TRUE(w.stage.exportAcknowledged());
        // Stops 20 ms short of the release: 2220 − 130 − 20 = 2070 more takes the reduced run to
        // 2.20 s, and 1560 − 0 − 20 takes the keyboard run to 1.54 s.
        w.clock.advance(ms(c.releasedBy - c.arrivesBy - 20));
        EXPECT_TRUE(w.stage.exportAcknowledged());
        w.clock.advance(ms(20));
        EXPECT_FALSE(w.stage.exportAcknowledged());
        EXPECT_FALSE(w.stage.run());
    }
}

TEST(DistillStage, NewerRunOwnsTheClock)
{
    {
        // A second run before the first arrives: one arrival, 0.66 s after the second.
        Window w;
        w.stage.distill(Target::copy, false, false);
        const QUuid first = w.stage.run()->id;
        w.clock.advance(ms(400));
        w.stage.distill(Target::copy, false, false);
        EXPECT_NE(w.stage.run()->id, first);
        // The first run's arrival was due at 0.66 s, 260 ms into this step. No landing by 1.05 s
        // shows that the newer run has cancelled it.
        w.clock.advance(ms(650));
        EXPECT_EQ(w.stage.landings(), 0);
        w.clock.advance(ms(20));
        EXPECT_EQ(w.stage.landings(), 1);
    }
    {
        // A second run after the first arrived: the flag stays, release follows the second.
        Window w;
        w.stage.distill(Target::copy, false, false);
        w.clock.advance(ms(1000));
        w.stage.distill(Target::exportFile, false, false);
        // The first run would have cleared the copy flag at 2.22 s. The clock is now at 3.00 s and
        // the flag is still set, because the run started at 1.00 s took over the release, due at
        // 3.22 s for both flags.
        w.clock.advance(ms(2000));
        EXPECT_TRUE(w.stage.copyAcknowledged());
        EXPECT_TRUE(w.stage.exportAcknowledged());
        EXPECT_EQ(w.stage.landings(), 2);
        w.clock.advance(ms(220));
        EXPECT_FALSE(w.stage.copyAcknowledged());
        EXPECT_FALSE(w.stage.exportAcknowledged());
    }
    {
        // A keyboard copy during a drawn run: the drawing goes at once.
        Window w;
        w.stage.distill(Target::copy, false, false);
        w.clock.advance(ms(200));
        w.stage.distill(Target::copy, false, true);
        EXPECT_FALSE(w.stage.run());
        EXPECT_FALSE(w.stage.draining());
        // This landing is the keyboard copy's own, made at once. The drawn run's was due at 0.66 s
        // and must not be added later, hence the same count after three more seconds.
        EXPECT_EQ(w.stage.landings(), 1);
        w.clock.advance(ms(3000));
        EXPECT_EQ(w.stage.landings(), 1);
    }
}

TEST(DistillStage, APageNeverMeasuredGoesOnWithTheWash)
{
    // A null frame, one narrower than a point and an endless one: none has a size an image could
    // be taken from, so the run must go on without images and still arrive on time.
    const QRectF pages[] = {QRectF(), QRectF(0, 0, 0.5, 300),
                            QRectF(0, 0, std::numeric_limits<double>::infinity(), 10)};
    for (const QRectF& page : pages) {
        Window w;
        w.stage.setPaperFrame(page);
        w.stage.distill(Target::copy, false, false);
        ASSERT_TRUE(w.stage.run());
        EXPECT_FALSE(w.stage.run()->hasImages());
        EXPECT_FALSE(w.stage.draining());
        w.clock.advance(ms(670));
        EXPECT_EQ(w.stage.landings(), 1);
    }
    // Without a column at all.
    FakeScheduler clock;
    // With a null column there is nothing to take a picture of, and distill must still make a run.
    DistillStage bare(clock, nullptr);
    bare.distill(Target::copy, false, false);
    EXPECT_FALSE(bare.run()->hasImages());
}

TEST(DistillStage, SettersSignalOnlyOnChange)
{
    Window w;
    int changes = 0;
    QObject::connect(&w.stage, &DistillStage::copyPointChanged, [&] { ++changes; });
    // The window has already set this very point, so nothing changes and no signal is due.
    w.stage.setCopyPoint(QPointF(340, 270));
    EXPECT_EQ(changes, 0);
    w.stage.setCopyPoint(QPointF(341, 270));
    EXPECT_EQ(changes, 1);
}

TEST(DistillKeyframes, Samples)
{
    struct Case {
        double t;
        DistillFrame f;
    };
    const DistillFrame rest = DistillFrame::at(0);
    EXPECT_EQ(rest.funnel, 0);
    EXPECT_EQ(rest.dropOpacity, 1);
    const DistillFrame peak = DistillFrame::at(0.46);
    EXPECT_DOUBLE_EQ(peak.funnel, 1);
    EXPECT_NEAR(peak.dropScale, 1, 1e-9);
    EXPECT_EQ(peak.dropFall, 0);
    // Halfway in time between the peak at 0.46 and the landing at 0.66; a fall at constant speed
    // would be at 0.5 here.
    const DistillFrame falling = DistillFrame::at(0.56);
    EXPECT_GT(falling.dropFall, 0);
    EXPECT_LT(falling.dropFall, 0.5);  // starts slowly, ends fast
    // The fall is complete at 0.66 s, the moment the stage counts its landing. The two times
    // belong together: if one moves alone, the button answers before or after the drop touches it.
    EXPECT_DOUBLE_EQ(DistillFrame::at(0.66).dropFall, 1);
    // The squash follows the landing and is over by 0.81, while the drop fades: half gone at 0.73,
    // gone at 0.78. The ripple goes on longest, to 0.86, before the stage drops the run at about
    // 0.9 s.
    EXPECT_DOUBLE_EQ(DistillFrame::at(0.69).squash, 1);
    EXPECT_DOUBLE_EQ(DistillFrame::at(0.81).squash, 0);
    EXPECT_NEAR(DistillFrame::at(0.78).dropOpacity, 0, 1e-9);
    EXPECT_NEAR(DistillFrame::at(0.73).dropOpacity, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(DistillFrame::at(0.86).ripple, 1);
    EXPECT_NEAR(DistillFrame::at(0.76).ripple, 0.5, 1e-9);
    // The end velocity of the fall: the last hundredth covers about 4 × 0.01 of the way.
    EXPECT_NEAR(DistillFrame::at(0.66).dropFall - DistillFrame::at(0.659).dropFall, 0.004, 0.0005);

    // The small drop has a shorter timeline of its own, with its ripple full at 0.64.
    EXPECT_EQ(SmallDropFrame::at(0).opacity, 0);
    EXPECT_DOUBLE_EQ(SmallDropFrame::at(0.2).opacity, 1);
    EXPECT_DOUBLE_EQ(SmallDropFrame::at(0.38).fall, 1);
    EXPECT_DOUBLE_EQ(SmallDropFrame::at(0.42).squash, 1);
    EXPECT_DOUBLE_EQ(SmallDropFrame::at(0.5).opacity, 0);
    EXPECT_DOUBLE_EQ(SmallDropFrame::at(0.64).ripple, 1);

    // The wash rises and is gone within about half a second.
    EXPECT_EQ(DistillKeyframes::washLevel(0), 0);
    EXPECT_GT(DistillKeyframes::washLevel(0.2), 0.9);
    EXPECT_EQ(DistillKeyframes::washLevel(0.5), 0);
}

TEST(PinchGrid, RowsGrowWithTheHeightAndAreBounded)
{
    struct Case {
        QRectF paper;
        int rows;
    };
    // Cells are a fourteenth of the width, and a row is at most 0.7 of a cell high. For 140 × 70
    // that is 10 wide and 7 high, so ten rows. For 14 × 100000 a row would be 0.7 high and there
    // would be over 140,000 of them, so the count stops at 64. The NaN width needs care because it
    // compares false with every number, so a plain "less than one" check would let it by.
    const Case cases[] = {
        {{0, 0, 140, 5}, 1},          // shorter than 0.7 of a cell: one row
        {{0, 0, 140, 70}, 10},        // cells 10 wide, rows at most 7 high
        {{0, 0, 14, 100000}, 64},     // very narrow: bounded
        {{0, 0, 0.5, 300}, 0},        // under a point: nothing to pinch
        {{0, 0, std::nan(""), 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper.width() << "x" << c.paper.height());
        EXPECT_EQ(PinchGrid::over(c.paper, {0, 0}).rows, c.rows);
    }
}

TEST(PinchGrid, PointsMoveNearestFirstAndCellsVanish)
{
    const QRectF paper(0, 0, 280, 200);
    const QPointF birth = PinchGrid::birthPoint({140, 900}, paper);
    EXPECT_EQ(birth, QPointF(140, 144));  // far below: 56 above the bottom edge
    // Here the birth point is 96 above the target: 150 − 96 = 54. The same step from 900 would
    // give 804, far below the page, which is why the case above is held at 200 − 56 = 144.
    EXPECT_EQ(PinchGrid::birthPoint({140, 150}, paper), QPointF(140, 54));
    const PinchGrid grid = PinchGrid::over(paper, birth);
    const auto [still, weight] = grid.moved(0, 0, 0);
    EXPECT_EQ(still, QPointF(0, 0));
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(grid.cells(0).size(), static_cast<size_t>(14 * grid.rows));
    // Halfway, the grid point nearest the birth point has arrived; the far corner has not.
    const int nearRow = static_cast<int>(std::round(144 / (200.0 / grid.rows)));
    // Arguments are row, column and progress. Cells are 280 / 14 = 20 wide, so column 7 lies at x
    // = 140, right on the birth point's column, and nearRow is the grid line closest to its y of
    // 144.
    EXPECT_NEAR(grid.moved(nearRow, 7, 0.5).second, 1, 0.05);
    EXPECT_LT(grid.moved(0, 0, 0.5).second, 0.2);
    EXPECT_TRUE(grid.cells(1).empty());
    EXPECT_EQ(PinchGrid::copperMix(0.02), 0);
    EXPECT_EQ(PinchGrid::copperMix(0.5), 1);
}

TEST(CopperSilhouette, KeepsAlphaAndTurnsInkToAccent)
{
    QImage ink(4, 1, QImage::Format_ARGB32_Premultiplied);
    ink.setPixel(0, 0, qRgba(0, 0, 0, 255));
    // The format stores colours multiplied by their alpha, so a half-clear pixel has to be
    // converted before it is set. The rounding this brings is why the checks on this pixel below
    // allow a small difference.
    ink.setPixel(1, 0, qPremultiply(qRgba(20, 40, 60, 128)));
    ink.setPixel(2, 0, qRgba(0, 0, 0, 0));
    ink.setPixel(3, 0, qRgba(255, 255, 255, 255));
    const QColor accent(198, 125, 61);
    const QImage copper = DistillStage::copperSilhouette(ink, accent);
    ASSERT_EQ(copper.size(), ink.size());
    EXPECT_EQ(copper.pixel(0, 0), accent.rgba());
    // Opaque white turns to the accent just as black does: the silhouette reads only the alpha of
    // the ink, so an opaque page becomes copper all over, paper and text alike.
    EXPECT_EQ(copper.pixel(3, 0), accent.rgba());
    EXPECT_NEAR(qAlpha(copper.pixel(1, 0)), 128, 1);
    EXPECT_NEAR(qRed(qUnpremultiply(copper.pixel(1, 0))), 198, 3);
    EXPECT_EQ(qAlpha(copper.pixel(2, 0)), 0);
    EXPECT_TRUE(DistillStage::copperSilhouette(QImage(), accent).isNull());
}

TEST(DistillOverlay, DrawsOnlyWhileARunIsPresent)
{
    // The setting is shared by the whole process, so the test states it and does not rely on what
    // ran before.
    Motion::setReduceMotion(false);
    Window w;
    // Declared after the window, so it is destroyed before the stage it was given.
    DistillOverlay overlay(w.stage);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay.geometry(), w.column.rect());
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(&overlay);
    ASSERT_NE(hidden, nullptr);
    // The overlay is decoration: a screen reader must find it invisible and without a name.
    EXPECT_TRUE(hidden->state().invisible);
    EXPECT_TRUE(hidden->text(QAccessible::Name).isEmpty());
    w.stage.distill(Target::copy, false, false);
    w.clock.advance(ms(500));
    QImage image(w.column.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay.render(&image);
    EXPECT_FALSE(image == [&] {
        QImage empty(image.size(), image.format());
        empty.fill(Qt::transparent);
        return empty;
    }());
    w.clock.advance(ms(1000));
    // Cleared first because render paints over what the image already holds; the earlier frame
    // would otherwise remain and pass for a new one.
    image.fill(Qt::transparent);
    overlay.render(&image);
    QImage empty(image.size(), image.format());
    empty.fill(Qt::transparent);
    EXPECT_TRUE(image == empty);
}

// Collects the regions the overlay is asked to repaint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    // Hands over the region and leaves an empty one, so each tick is judged by its own paints
    // only.
    QRegion takeRegion() { return std::exchange(region_, QRegion()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region_ += static_cast<QPaintEvent*>(event)->region();
        // The event goes on to the widget, which still paints itself.
        return false;
    }

private:
    QRegion region_;
};

// Draws one whole frame for a given time without the widget or its clock, as the reference for
// what the overlay should be showing.
QImage frameImage(const DistillStage::Run& run, double seconds, bool reduced, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DistillOverlay::drawRun(painter, run, seconds, reduced, QColor(198, 125, 61));
    return image;
}

// The first pixel that differs between two frames outside `repainted`, if any.
std::optional<QPoint> staleOutside(const QImage& before, const QImage& after, const QRegion& repainted)
{
    // Both images need the same size and a 32-bit format, since their lines are read as QRgb.
    // Pixels are looked up directly in the region, so this holds for images at a ratio of 1.
    for (int y = 0; y < before.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < before.width(); ++x)
            if (a[x] != b[x] && !repainted.contains(QPoint(x, y)))
                return QPoint(x, y);
    }
    return std::nullopt;
}

long long areaOf(const QRegion& region)
{
    // The rectangles of a QRegion do not overlap, so their areas add up to the region's.
    long long area = 0;
    for (const QRect& rect : region)
        area += static_cast<long long>(rect.width()) * rect.height();
    return area;
}

TEST(DistillOverlay, EachTickRepaintsWhatChangedAndLittleElse)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Motion::setReduceMotion(reduced);
        Window w;
        DistillOverlay overlay(w.stage);
        PaintRecorder recorder(&overlay);
        // The first paint after showing covers the whole widget. It is let through and thrown
        // away, so that the loop sees only the repaints of the run.
        QCoreApplication::processEvents();
        recorder.takeRegion();
        w.stage.distill(Target::copy, reduced, false);
        ASSERT_TRUE(w.stage.run());
        // A copy, because the stage clears its own run on release.
        const DistillStage::Run run = *w.stage.run();
        QImage shown(w.column.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        long long lateArea = 0;
        // Seventy steps of 16 ms reach 1.12 s, past the end of both kinds of run, so the tick that
        // wipes the last frame is covered too. Step 0 checks the frame shown at the start.
        for (int step = 0; step <= 70; ++step) {
            if (step > 0)
                w.clock.advance(ms(16));
            QCoreApplication::processEvents();
            const double seconds = step * 0.016;
            // Once the run is over the right picture is an empty one, so whatever the last frame
            // left must be repainted as well.
            const QImage now = w.stage.run() ? frameImage(run, seconds, reduced, w.column.size()) : [&] {
                QImage empty(w.column.size(), QImage::Format_ARGB32_Premultiplied);
                empty.fill(Qt::transparent);
                return empty;
            }();
            const QRegion repainted = recorder.takeRegion();
            // Compares this frame with the one before. A pixel that differs outside the repainted
            // region would keep its old colour on screen, which is what too small an update region
            // causes.
            const std::optional<QPoint> stale = staleOutside(shown, now, repainted);
            // The message is evaluated only when the check fails, and only then does stale hold a
            // pixel to read.
            EXPECT_FALSE(stale) << "at " << seconds << " s, pixel " << stale->x() << "," << stale->y()
                                << " changed but was not repainted";
            // Keeps the largest repaint of this stretch, so that one oversized tick is enough to
            // fail the limit below.
            if (seconds >= 0.6 && seconds < 0.9)
                lateArea = std::max(lateArea, areaOf(repainted));
            shown = now;
        }
        EXPECT_FALSE(w.stage.run());
        if (!reduced) {
            // Once the page is pinched away, only the drop and its ring are repainted.
            EXPECT_GT(lateArea, 0);
            // A tenth of the 400 × 300 column is 12,000 pixels.
            EXPECT_LT(lateArea, w.column.width() * w.column.height() / 10);
        }
    }
    // Puts the shared setting back for the tests that follow.
    Motion::setReduceMotion(false);
}

// A run over a striped page of 280 × `height` at `ratio`, its drop landing below the page.
DistillStage::Run stripedRun(double ratio, int height = 200)
{
    QImage ink((QSizeF(280, height) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // From here on the painter works in points, so the same stripe coordinates serve each ratio.
    ink.setDevicePixelRatio(ratio);
    ink.fill(QColor(250, 248, 240));
    {
        // The painter must be finished before the image is read for the silhouette, hence the
        // inner block.
        QPainter painter(&ink);
        // Both ends of a stripe vary with y, so that a cell drawn out of place shows. At y = 6 a
        // stripe starts at 16 and is 234 wide; at y = 24 it starts at 17 and is 216 wide.
        for (int y = 6; y < height; y += 9)
            painter.fillRect(QRectF(10 + y % 17, y, 240 - y % 31, 3), QColor(40, 40, 60));
    }
    return {QUuid::createUuid(), Target::copy, ink, DistillStage::copperSilhouette(ink, QColor(198, 125, 61)),
            QRectF(10, 10, 280, height), QPointF(250, 260)};
}

// The largest difference of two colours in any channel.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(DistillOverlay, APinchDrawnForAnAreaMatchesTheWholeFrameThereAndNothingElse)
{
    // Before and after the softening, at 1× and at 2×, for one rectangle and for a region of
    // two (as a tick repaints): what is repainted is the frame itself within the region (to
    // the rounding of a layer blended at once rather than cell by cell), and the pixels
    // outside it keep what was on screen.
    const QRectF area(150, 90, 120, 80);
    const QRegion block(area.toRect());
    // The two parts together span exactly the area, so the same area serves both regions. The
    // strip from x = 200 to 220 lies inside the area but outside the region, and must keep the
    // screen's colour.
    const QRegion twoParts = QRegion(QRect(150, 90, 50, 80)) + QRegion(QRect(220, 120, 50, 50));
    struct Case {
        double progress;
        double ratio;
        QRegion region;
    };
    const Case cases[] = {{0.15, 1, block},    {0.15, 2, block},    {0.5, 1, block},    {0.5, 2, block},
                          {0.15, 1, twoParts}, {0.15, 2, twoParts}, {0.5, 1, twoParts}, {0.5, 2, twoParts}};
    const QColor screen(20, 90, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " at " << c.ratio << "x, "
                                        << c.region.rectCount() << " part(s)");
        const DistillStage::Run run = stripedRun(c.ratio);
        const auto frame = [&](bool withinRegion) {
            QImage image((QSizeF(300, 280) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(screen);
            QPainter painter(&image);
            if (withinRegion)
                painter.setClipRegion(c.region);
            // An empty rectangle asks for the whole frame. For a part, the clip keeps paint within
            // the region, while the area tells drawPinch which part of the page is wanted.
            DistillOverlay::drawPinch(painter, run, c.progress, withinRegion ? area : QRectF());
            return image;
        };
        const QImage whole = frame(false);
        const QImage part = frame(true);
        QRegion inside;
        // The region is in points and the images are compared in pixels: at 2× the part at 150,90
        // of 50 × 80 becomes 300,180 of 100 × 160.
        for (const QRect& rect : c.region)
            inside += QRectF(QPointF(rect.topLeft()) * c.ratio, QSizeF(rect.size()) * c.ratio).toRect();
        int drawnInside = 0;
        int differentInside = 0;
        int changedOutside = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                if (!inside.contains(QPoint(x, y))) {
                    changedOutside += part.pixel(x, y) != screen.rgba();
                    continue;
                }
                drawnInside += whole.pixel(x, y) != screen.rgba();
                differentInside += channelDistance(part.pixel(x, y), whole.pixel(x, y)) > 2;
            }
        }
        // Two frames with nothing drawn would match as well, so the pinch has to be seen within
        // the region first.
        EXPECT_GT(drawnInside, 0);
        EXPECT_EQ(differentInside, 0);
        EXPECT_EQ(changedOutside, 0);
        // Before the softening, the page shows as it was where the pinch has not reached it yet.
        if (c.progress < 0.3) {
            // The page starts at 10,10 in the frame, so the frame's point 14,14 shows the
            // snapshot's point 4,4.
            const QPoint farCorner((QPointF(14, 14) * c.ratio).toPoint());
            EXPECT_EQ(whole.pixel(farCorner), run.ink.pixel((QPointF(4, 4) * c.ratio).toPoint()));
        }
    }
}

TEST(DistillOverlay, ASoftenedPageLetsTheSameShareOfWhatIsBehindThroughAtEveryPixelRatio)
{
    // Softened, the pinch is its sharp layer over a blurred copy, each at its share: an
    // opaque page lets s × (1 − s) of what lies behind through, on a sharp screen too.
    const QColor page(250, 248, 240);
    const QColor screen(20, 90, 160);
    for (const double progress : {0.35, 0.5}) {
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "progress " << progress << " at " << ratio << "x");
            QImage ink((QSizeF(280, 200) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            ink.setDevicePixelRatio(ratio);
            // One colour all over, so blurring cannot change it and only the blend of the layers
            // shows in the result.
            ink.fill(page);
            const DistillStage::Run run{QUuid::createUuid(), Target::copy, ink,
                                        DistillStage::copperSilhouette(ink, QColor(198, 125, 61)),
                                        QRectF(10, 10, 280, 200), QPointF(250, 260)};
            QImage frame((QSizeF(300, 280) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(screen);
            {
                QPainter painter(&frame);
                DistillOverlay::drawPinch(painter, run, progress);
            }
            // Far from the drop, where the page has not moved yet.
            const QRgb shown = frame.pixel((QPointF(30, 30) * ratio).toPoint());
            // One layer at share s lets 1 − s through and the other lets s through, so s × (1 − s)
            // passes both. At 0.5 that is a quarter, and red should be 0.75 × 250 + 0.25 × 20 =
            // 192.5; at 0.35 it is 0.2275, and red about 197.7.
            const double through = progress * (1 - progress);
            const auto expected = [&](int front, int behind) { return (1 - through) * front + through * behind; };
            EXPECT_NEAR(qRed(shown), expected(page.red(), screen.red()), 2);
            EXPECT_NEAR(qGreen(shown), expected(page.green(), screen.green()), 2);
            EXPECT_NEAR(qBlue(shown), expected(page.blue(), screen.blue()), 2);
        }
    }
}

// A striped page of 280 × 196 at `ratio` (cells exactly 20 × 14) whose top two rows of cells
// are half clear and whose bottom two fade out, as the page's snapshot does while text is
// hidden under the header and the action bar. The first opaque row of pixels starts a row of
// cells, so a cell there reads the clear row above it as it is smoothed.
DistillStage::Run fadingRun(double ratio)
{
    DistillStage::Run run = stripedRun(ratio, 196);
    {
        QPainter painter(&run.ink);
        // This mode takes alpha away in proportion to what is painted: 128 leaves about half, and
        // the gradient goes from leaving everything at 168 to leaving about a fifth at 196.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillRect(QRectF(0, 0, 280, 28), QColor(0, 0, 0, 128));
        QLinearGradient bottom(0, 168, 0, 196);
        bottom.setColorAt(0, QColor(0, 0, 0, 0));
        bottom.setColorAt(1, QColor(0, 0, 0, 200));
        painter.fillRect(QRectF(0, 168, 280, 28), bottom);
    }
    // The silhouette follows the alpha of the ink. The one made with the striped page is still
    // opaque at the edges, so it has to be made again after the fading.
    run.copper = DistillStage::copperSilhouette(run.ink, QColor(198, 125, 61));
    return run;
}

TEST(PinchCopper, FindsTheFlatColourAndTheRowsOpaqueThroughout)
{
    struct Case {
        const char* name;
        DistillStage::Run run;
        std::optional<QColor> flat;
        // Rows of the snapshot, in points, and whether they are all opaque.
        std::vector<std::tuple<double, double, bool>> rows;
    };
    DistillStage::Run translucent = stripedRun(1);
    // A half-clear accent gives no flat colour, although the silhouette has the same colour
    // throughout: filling with it would not hide the page below.
    translucent.copper = DistillStage::copperSilhouette(translucent.ink, QColor(198, 125, 61, 128));
    // Ranges that touch a single faded row must fail: 27 to 40 takes in the half-clear row 27, and
    // 160 to 169 takes in row 168, where the gradient begins. At 2× the clear part ends with pixel
    // row 55, so a range starting at 27.5 still meets it.
    const Case cases[] = {
        {"opaque page", stripedRun(1), QColor(198, 125, 61), {{0, 200, true}}},
        {"opaque page at 2x", stripedRun(2), QColor(198, 125, 61), {{0, 200, true}}},
        {"fading edges",
         fadingRun(1),
         QColor(198, 125, 61),
         {{0, 10, false}, {27, 40, false}, {28, 168, true}, {160, 169, false}, {190, 196, false}}},
        {"fading edges at 2x", fadingRun(2), QColor(198, 125, 61), {{28, 168, true}, {27.5, 40, false}}},
        {"a silhouette that lets the page through", translucent, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinchCopper& copper = PinchCopper::of(c.run);
        EXPECT_EQ(copper.flat(), c.flat);
        const double ratio = c.run.ink.devicePixelRatio();
        for (const auto& [first, last, opaque] : c.rows) {
            SCOPED_TRACE(testing::Message() << "rows " << first << " to " << last);
            // The last row counts as part of the range, hence the − 1: points 28 to 168 at 2× are
            // pixel rows 56 to 335.
            EXPECT_EQ(copper.opaqueRows(static_cast<int>(first * ratio), static_cast<int>(last * ratio) - 1), opaque);
        }
    }
}

TEST(DistillOverlay, CellsTurningCopperShowTheSamePixelsWhetherTheirCopperIsFilledOrDrawn)
{
    // Filled where the silhouette is one flat colour, drawn everywhere: the frame must come
    // out the same to the last bit, over a coloured screen, through the fading edges, before
    // and after the softening.
    for (const bool fading : {false, true}) {
        for (const double ratio : {1.0, 2.0}) {
            const DistillStage::Run run = fading ? fadingRun(ratio) : stripedRun(ratio);
            // Without a flat colour there would be nothing to fill with, and the comparison below
            // would prove nothing.
            ASSERT_TRUE(PinchCopper::of(run).flat());
            for (const double progress : {0.1, 0.2, 0.28, 0.34, 0.45, 0.7}) {
                SCOPED_TRACE(testing::Message() << (fading ? "fading page" : "page") << ", progress " << progress
                                                << " at " << ratio << "x");
                QImage filled((QSizeF(300, 280) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                filled.setDevicePixelRatio(ratio);
                filled.fill(QColor(20, 90, 160));
                QImage drawn = filled.copy();
                for (auto [target, fill] : {std::pair{&filled, true}, std::pair{&drawn, false}}) {
                    // The switch is shared by all drawing, so it is set before each of the two
                    // frames and put back to filling right after them.
                    PinchCopper::setFilling(fill);
                    QPainter painter(target);
                    DistillOverlay::drawPinch(painter, run, progress);
                }
                PinchCopper::setFilling(true);
                int differing = 0;
                int most = 0;
                for (int y = 0; y < filled.height(); ++y)
                    for (int x = 0; x < filled.width(); ++x)
                        if (const int d = channelDistance(filled.pixel(x, y), drawn.pixel(x, y)); d > 0) {
                            ++differing;
                            most = std::max(most, d);
                        }
                // No tolerance here: a frame may mix filled and drawn cells side by side, and the
                // least difference would show as a seam.
                EXPECT_EQ(differing, 0) << "by up to " << most;
            }
        }
    }
}

TEST(SmallDistill, PlaysAboveTheButtonAndNothingUnderReducedMotion)
{
    FakeScheduler clock;
    QWidget panel;
    panel.resize(200, 160);
    auto* button = new QPushButton(QStringLiteral("Copy"), &panel);
    button->setGeometry(50, 100, 100, 30);
    SmallDistill drop(clock, button, 36);
    EXPECT_TRUE(drop.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NEAR(drop.geometry().center().x(), button->geometry().center().x(), 1);
    // The button's top is at 100, so the drop's widget has to start above 64 to leave its 36 of
    // height clear.
    EXPECT_LT(drop.geometry().top(), button->geometry().top() - 36);
    drop.play();
    EXPECT_TRUE(drop.playing());
    // Playing again while a drop is falling starts it over, and the 600 ms below count from this
    // second call.
    drop.play();  // restarts
    clock.advance(ms(600));
    EXPECT_TRUE(drop.playing());
    // At 700 ms the play is over, shortly after the small ripple is full at 0.64 s.
    clock.advance(ms(100));
    EXPECT_FALSE(drop.playing());

    Motion::setReduceMotion(true);
    SmallDistill still(clock, button, 36);
    still.play();
    EXPECT_FALSE(still.playing());
    // The play is still counted under reduced motion, although nothing is drawn.
    EXPECT_EQ(still.plays(), 1);
    Motion::setReduceMotion(false);
}

TEST(DistillAnchor, ReportsTheCentreInTheColumnOnlyWhenItChanges)
{
    QWidget window;
    window.resize(600, 400);
    auto* column = new QWidget(&window);
    column->setGeometry(100, 0, 500, 400);
    auto* bar = new QWidget(&window);
    bar->setGeometry(100, 340, 500, 60);
    auto* button = new QWidget(bar);
    button->setGeometry(400, 10, 80, 40);
    window.show();
    std::vector<QPointF> reports;
    DistillAnchor::attach(button, column, [&](QPointF p) { reports.push_back(p); });
    ASSERT_EQ(reports.size(), 1U);
    // The button's centre is 440,30 in the bar, which puts it at 540,370 in the window and, less
    // the column's 100, at 440,370 in the column. The first report comes with attach itself,
    // without waiting for a move.
    EXPECT_EQ(reports.back(), QPointF(440, 370));
    bar->move(100, 340);
    EXPECT_EQ(reports.size(), 1U);
    // The button keeps its place in the bar, so the anchor has to notice that a parent has moved.
    bar->move(100, 300);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports.back(), QPointF(440, 330));
}

TEST(DistillAnchor, ReportsTheFrameOnEveryChangeAndTheCentreOnlyWhenItMoves)
{
    QWidget window;
    window.resize(600, 400);
    auto* column = new QWidget(&window);
    column->setGeometry(100, 0, 500, 400);
    auto* card = new QWidget(column);
    card->setGeometry(50, 20, 400, 300);
    window.show();
    std::vector<QRectF> frames;
    std::vector<QPointF> centres;
    DistillAnchor::attachFrame(card, column, [&](QRectF f) { frames.push_back(f); });
    DistillAnchor::attach(card, column, [&](QPointF p) { centres.push_back(p); });
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames.back(), QRectF(50, 20, 400, 300));
    // The centre was 50 + 200, 20 + 150 and is now 40 + 210, 10 + 160: 250,170 both times. Qt
    // sends a move and a resize for this one call, yet just one new frame may be reported.
    card->setGeometry(40, 10, 420, 320);  // grown about the same centre
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames.back(), QRectF(40, 10, 420, 320));
    EXPECT_EQ(centres.size(), 1U);
}

}  // namespace
}  // namespace ostrel
