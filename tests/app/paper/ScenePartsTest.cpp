// The flight of a bubble to the page and the pieces the scenes share.

#include "app/paper/SceneParts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

// Each quantity comes from the progress alone. Position and size run straight from the bubble to
// the page: at 0.45, x is 350 + 540 × 0.45 = 593. A sine arch of 70 is taken off y on the way.
// Radius, tail and fold change only between 0.2 and 0.7. Past 1 the straight part overshoots, but
// the arch stays at 0 rather than dipping.
TEST(Flight, ShapeAndPlaceAlongTheWay)
{
    struct Case {
        double progress;
        QRectF rect;
        double radius;
        double tail;
        double fold;
        double aloft;
    };
    const double rise = 70 * std::sin(0.2 * M_PI);
    const Case cases[] = {
        {0, {350, 307, 250, 177}, 24, 42, 0, 0},
        {0.2, {458, 307 - 0.4 - rise, 244, 203.6}, 24, 42, 0, 6 * std::sin(0.2 * M_PI)},
        {0.45, {593, 307 - 0.9 - 70 * std::sin(0.45 * M_PI), 236.5, 236.85}, 19, 21, 25, 6 * std::sin(0.45 * M_PI)},
        {0.7, {728, 307 - 1.4 - 70 * std::sin(0.7 * M_PI), 229, 270.1}, 14, 0, 50, 6 * std::sin(0.7 * M_PI)},
        {1, {890, 305, 220, 310}, 14, 0, 50, 0},
        {1.05, {917, 304.9, 218.5, 316.65}, 14, 0, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const Flight flight{c.progress};
        const QRectF r = flight.rect();
        EXPECT_NEAR(r.x(), c.rect.x(), 1e-6);
        EXPECT_NEAR(r.y(), c.rect.y(), 1e-6);
        EXPECT_NEAR(r.width(), c.rect.width(), 1e-6);
        EXPECT_NEAR(r.height(), c.rect.height(), 1e-6);
        EXPECT_NEAR(flight.radius(), c.radius, 1e-9);
        EXPECT_NEAR(flight.tail(), c.tail, 1e-9);
        EXPECT_NEAR(flight.fold(), c.fold, 1e-9);
        EXPECT_NEAR(flight.aloft(), c.aloft, 1e-9);
    }
    EXPECT_NEAR(rise, 41.1, 0.05);
    // The turn spans 0.2 to 0.7, so 0.45 is half way: 0.25 / 0.5.
    EXPECT_DOUBLE_EQ(Flight{0.45}.turned(), 0.5);
    // A progress that is not a number falls back to the bubble's own rectangle.
    EXPECT_EQ(Flight{std::nan("")}.rect(), Flight::bubble);
}

TEST(SceneParts, CardLinesAndFlapPlaces)
{
    // The line widths are shares of the card's 246: 0.6 gives 147.6 and 0.42 gives 103.32.
    const SceneParts::MessageCard card{{PaletteColor::toneGreige}, 0.3, 246, 121, 0, 2, 0, {}};
    EXPECT_EQ(card.firstLine(), QRectF(34, 30.5, 147.6, 16));
    EXPECT_NEAR(card.secondLine().width(), 103.32, 1e-9);
    EXPECT_DOUBLE_EQ(card.secondLine().y(), 74.5);
    const SceneParts::FoldedPage page{220, 50, 14, {PaletteColor::toneCream}, 2, 0, 0, {}};
    // The flap sits in the top right corner, so its x is 220 − 50 = 170.
    EXPECT_EQ(page.flapRect(), QRectF(170, 0, 50, 50));
}

// Launches are 0.17 apart, the first after 0.1.
TEST(Flyer, LeavesOneAfterAnother)
{
    EXPECT_DOUBLE_EQ(FlyerTiming::launch(0), 0.1);
    EXPECT_DOUBLE_EQ(FlyerTiming::launch(1), 0.27);
    EXPECT_DOUBLE_EQ(FlyerTiming::launch(2), 0.44);
}

}  // namespace
}  // namespace ostrel
