/*
 * Checks how a tour step and the published frames of its targets turn into holes, a card position
 * and a corner radius. A TourSpot first derives the holes, and its placement then offers sides
 * measured from them, from which choose picks one for a given card and window. The callout adds
 * the card's final size, which only differs from the nominal one when the reading card is
 * narrowed. Missing frames are valid input throughout.
 */
#include "app/tour/TourSpot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace ostrel {
namespace {

using Frames = std::map<TourTarget, QRectF>;
const QRectF window(0, 0, 1200, 800);
const QSizeF card(300, 170);

std::string text(const QRectF& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

TEST(TourSpot, HolesByStep)
{
    // In the first row the left, top and bottom edges move in by 4, while the right edge stays at
    // 280. The reading band starts 6 below the header and ends 8 above the action bar: 120 + 6 =
    // 126 and 720 - 8 = 712, so 586 high. The limit of 40 applies after those margins, since the
    // gap from 150 to 194 is 44 but leaves only 30.
    struct Case {
        const char* name;
        TourStep step;
        Frames frames;
        std::vector<QRectF> holes;
    } cases[] = {
        {"who: the sidebar from the window's top, 4 inside the edges", TourStep::who,
         {{TourTarget::sidebar, QRectF(0, 52, 280, 748)}}, {QRectF(4, 4, 276, 792)}},
        {"who without a sidebar", TourStep::who, {}, {}},
        {"howMuch: the control grown by 6, then the strip by 4", TourStep::howMuch,
         {{TourTarget::howMuch, QRectF(300, 20, 200, 30)}, {TourTarget::timeline, QRectF(300, 60, 500, 40)}},
         {QRectF(294, 14, 212, 42), QRectF(296, 56, 508, 48)}},
        {"whichAI without its fit sentence", TourStep::whichAI, {{TourTarget::whichAI, QRectF(600, 20, 150, 30)}},
         {QRectF(594, 14, 162, 42)}},
        {"read: the band between header and action bar", TourStep::read,
         {{TourTarget::page, QRectF(300, 0, 800, 800)},
          {TourTarget::header, QRectF(300, 0, 800, 120)},
          {TourTarget::actionBar, QRectF(300, 720, 800, 60)}},
         {QRectF(300, 126, 800, 586)}},
        {"read: a band of 40 or less gives the whole page", TourStep::read,
         {{TourTarget::page, QRectF(300, 100, 800, 100)},
          {TourTarget::header, QRectF(300, 100, 800, 50)},
          {TourTarget::actionBar, QRectF(300, 194, 800, 6)}},
         {QRectF(300, 100, 800, 100)}},
        {"read without a page", TourStep::read, {{TourTarget::header, QRectF(0, 0, 10, 10)}}, {}},
        {"copy: the button grown by 6", TourStep::copy, {{TourTarget::copy, QRectF(900, 730, 120, 30)}},
         {QRectF(894, 724, 132, 42)}},
        {"quickCopy has none", TourStep::quickCopy, {{TourTarget::copy, QRectF(900, 730, 120, 30)}}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<QRectF> holes = TourSpot{c.step, c.frames, window}.holes();
        // The loop below indexes both lists by the same i, so a size mismatch has to end the test
        // before an element is read past the end.
        ASSERT_EQ(holes.size(), c.holes.size()) << c.name;
        for (size_t i = 0; i < holes.size(); ++i)
            EXPECT_EQ(holes[i], c.holes[i]) << c.name << ": " << text(holes[i]);
    }
}

TEST(TourSpot, PlacementRows)
{
    // The expected frames follow from the grown holes, not from the raw targets. For howMuch the
    // holes are (300, 20, 200, 30) and (300, 60, 500, 40), their union ends at 100, and the card
    // starts at 100 + 14 = 114. Inside cards are centred on the hole, so a sidebar hole from 4 to
    // 1100 gives the centre 552. With nothing published, who measures from the window's centre:
    // 600 + 14 = 614.
    struct Case {
        const char* name;
        TourStep step;
        Frames frames;
        std::optional<QRectF> chip;
        TourSide side;
        QRectF frame;
    } cases[] = {
        {"howMuch: 14 below the union, left edges aligned", TourStep::howMuch,
         {{TourTarget::howMuch, QRectF(306, 26, 188, 18)}, {TourTarget::timeline, QRectF(304, 64, 492, 32)}},
         std::nullopt, TourSide::bottom, QRectF(300, 114, 300, 170)},
        {"whichAI: right edges aligned", TourStep::whichAI,
         {{TourTarget::whichAI, QRectF(806, 26, 188, 18)}, {TourTarget::fit, QRectF(704, 64, 292, 32)}},
         std::nullopt, TourSide::bottom, QRectF(700, 114, 300, 170)},
        {"copy: 56 above, right edges aligned", TourStep::copy, {{TourTarget::copy, QRectF(906, 706, 88, 28)}},
         std::nullopt, TourSide::top, QRectF(700, 700 - 56 - 170, 300, 170)},
        {"copy without room above: inside, 20 above the hole's bottom", TourStep::copy,
         {{TourTarget::copy, QRectF(906, 106, 88, 28)}}, std::nullopt, TourSide::inside,
         QRectF(950 - 150, 140 - 170 - 20, 300, 170)},
        {"read with a chip: left of the page band at the chip's height", TourStep::read,
         {{TourTarget::page, QRectF(500, 0, 700, 800)}}, QRectF(600, 400, 80, 20), TourSide::leading,
         QRectF(500 - 14 - 300, 410 - 85, 300, 170)},
        {"who without room to the right: inside", TourStep::who, {{TourTarget::sidebar, QRectF(0, 0, 1100, 800)}},
         std::nullopt, TourSide::inside, QRectF(552 - 150, 796 - 170 - 20, 300, 170)},
        {"who with nothing published: right of the centre", TourStep::who, {}, std::nullopt, TourSide::trailing,
         QRectF(614, 315, 300, 170)},
        {"quickCopy: always the centre", TourStep::quickCopy, {}, std::nullopt, TourSide::center,
         QRectF(450, 315, 300, 170)},
    };
    for (const Case& c : cases) {
        const TourSpot spot{c.step, c.frames, window};
        const TourPlacement placement = spot.placement(c.chip);
        const TourSide side = placement.choose(card, window);
        EXPECT_EQ(side, c.side) << c.name;
        // frame gives the position before it is kept inside the window, which is why the copy row
        // without room above can expect a top of -50. The centre is computed from the window, so
        // it goes through place.
        const QRectF frame = side == TourSide::center ? placement.place(side, card, window) : placement.frame(side, card);
        EXPECT_EQ(frame, c.frame) << c.name << ": " << text(frame);
    }
}

TEST(TourSpot, WhoNeedsAWindowOf652ForTheCardRightOfItsCentre)
{
    // Half the window, the gap, the card and the edge margin must fit: 326 + 14 + 300 + 12 = 652.
    // At 651 the card would end at 639.5, past the limit of 639.
    for (const auto& [width, side] : {std::pair{652.0, TourSide::trailing}, std::pair{651.0, TourSide::inside}}) {
        const QRectF bounds(0, 0, width, 600);
        const TourSpot spot{TourStep::who, {}, bounds};
        EXPECT_EQ(spot.placement(std::nullopt).choose(card, bounds), side) << width;
    }
}

TEST(TourSpot, TheEarlierOfTwoFittingSidesWins)
{
    // The hole sits far enough from the window's edges to leave room both below and above, so the
    // order of the sides decides.
    const TourSpot spot{TourStep::howMuch, {{TourTarget::howMuch, QRectF(306, 306, 188, 18)}}, window};
    EXPECT_EQ(spot.placement(std::nullopt).choose(card, window), TourSide::bottom);
}

TEST(TourSpot, ACardIsKeptInsideTheWindow)
{
    TourPlacement placement{QRectF(1150, 10, 40, 20), QRectF(1150, 10, 40, 20), {}, {TourSide::bottom}};
    // Aligned with a hole at 1150 the card would run past the right edge, so it is pushed left to
    // 888. Its top needs no change: 30 + 14 = 44.
    EXPECT_EQ(placement.place(TourSide::bottom, card, window), QRectF(1200 - 12 - 300, 44, 300, 170));
    // A 900 high card cannot keep both margins in a window of 800, so the top one wins and the
    // bottom runs over.
    EXPECT_EQ(placement.place(TourSide::bottom, QSizeF(300, 900), window).top(), 12) << "taller than the window";
}

// The reading step's card lies beside the page band, never over it: where the nominal card
// has no room left of the band it is narrowed to the room there, down to its narrowest;
// below that it keeps its size and its side. Other steps keep the nominal card.
TEST(TourSpot, TheReadingCardNarrowsToStandBesideThePageBand)
{
    // The room beside the band is its left edge minus the gap of 14 and the margin of 12. At 500
    // that is 474, enough for 300; at 308 it is 282, so the card is narrowed and its height grows
    // to keep the area, 51000 / 282 rounded up to 181. At 200 only 174 is left, so the nominal
    // card goes to the bottom side.
    struct Case {
        const char* name;
        TourStep step;
        double bandLeft;
        TourSide side;
        QSizeF size;
    } cases[] = {
        {"room for the whole card", TourStep::read, 500, TourSide::leading, card},
        {"the smallest window's band: narrowed to the room", TourStep::read, 308, TourSide::leading,
         QSizeF(282, std::ceil(170.0 * 300 / 282))},
        {"too little room even for the narrowest", TourStep::read, 200, TourSide::bottom, card},
        {"not the reading step", TourStep::whichAI, 308, TourSide::bottom, card},
    };
    for (const Case& c : cases) {
        const Frames frames = c.step == TourStep::read
                                  ? Frames{{TourTarget::page, QRectF(c.bandLeft, 60, 1200 - c.bandLeft, 700)}}
                                  : Frames{{TourTarget::whichAI, QRectF(c.bandLeft, 26, 188, 18)}};
        const TourSpot spot{c.step, frames, window};
        const TourPlacement placement = spot.placement(QRectF(c.bandLeft + 100, 300, 80, 20));
        const TourCallout callout = spot.callout(placement);
        EXPECT_EQ(callout.side, c.side) << c.name;
        EXPECT_EQ(callout.size, c.size) << c.name;
        if (c.step == TourStep::read && callout.side == TourSide::leading) {
            // Placed with the narrowed size, since the nominal width would reach into the column.
            const QRectF at = placement.place(callout.side, callout.size, window);
            EXPECT_FALSE(at.intersects(placement.column)) << c.name << ": " << text(at);
        }
    }
}

TEST(TourSpot, Radii)
{
    EXPECT_EQ((TourSpot{TourStep::who, {}, window}.radius()), 18);
    EXPECT_EQ((TourSpot{TourStep::read, {}, window}.radius()), 12);
    // The copy radius is half the grown hole's height, (28 + 2 * 6) / 2 = 20; without a frame
    // there is no height to halve and it is 0.
    EXPECT_EQ((TourSpot{TourStep::copy, {{TourTarget::copy, QRectF(0, 0, 100, 28)}}, window}.radius()), 20);
    EXPECT_EQ((TourSpot{TourStep::copy, {}, window}.radius()), 0);
    EXPECT_EQ((TourSpot{TourStep::quickCopy, {}, window}.radius()), 0);
}

}  // namespace
}  // namespace ostrel
