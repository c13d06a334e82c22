#include "app/reading/EdgeFade.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(EdgeFade, StopsFollowTheSolidBandsShare)
{
    using Stops = std::array<EdgeFade::Stop, 4>;
    struct Case {
        double height;
        double solid;
        Stops expected;
    };
    const Case cases[] = {
        {96, 0, {{{0, 0}, {0.45, 0.9}, {1, 1}, {1, 1}}}},          // the bottom fade: no solid band
        {200, 100, {{{0, 0}, {0.225, 0.9}, {0.5, 1}, {1, 1}}}},    // half of it solid
        {50, 80, {{{0, 0}, {0.45 * 0.05, 0.9}, {0.05, 1}, {1, 1}}}},  // never more than 95 % solid
        {0, 0, {{{0, 0}, {0.45, 0.9}, {1, 1}, {1, 1}}}},           // no height divides by one
    };
    for (const Case& c : cases) {
        const Stops stops = EdgeFade::stops(c.height, c.solid);
        for (size_t i = 0; i < stops.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.height << "/" << c.solid << " stop " << i);
            EXPECT_NEAR(stops[i].at, c.expected[i].at, 1e-12);
            EXPECT_NEAR(stops[i].opacity, c.expected[i].opacity, 1e-12);
        }
    }
}

}  // namespace
}  // namespace ostrel
