#include "app/reading/TranscriptSurface.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TranscriptSurface, NothingToCaptureOrFocusWithoutASurface)
{
    const TranscriptSurface surface;
    EXPECT_TRUE(surface.capture().isNull());
    surface.focusText();
}

TEST(TranscriptSurface, FadesTheBandsTheChromeCovers)
{
    QImage page(100, 400, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    struct Case {
        double top;
        double bottom;
        int y;
        int alphaAtMost;
        int alphaAtLeast;
    };
    const Case cases[] = {
        {120, 0, 60, 0, 0},        // under the header: gone
        {120, 0, 121, 40, 0},      // just below it: nearly gone
        {120, 0, 160, 255, 255},   // past the fade: as it was
        {0, 96, 398, 20, 0},       // the lower edge: faded out
        {0, 96, 200, 255, 255},
        {1000, 0, 399, 0, 0},      // a header taller than the page erases it all
    };
    for (const Case& c : cases) {
        const QImage faded = TranscriptSurface::fadingEdges(page, c.top, c.bottom);
        const int alpha = qAlpha(faded.pixel(50, c.y));
        EXPECT_LE(alpha, c.alphaAtMost) << c.top << "/" << c.bottom << " at " << c.y;
        EXPECT_GE(alpha, c.alphaAtLeast) << c.top << "/" << c.bottom << " at " << c.y;
    }
}

}  // namespace
}  // namespace ostrel
