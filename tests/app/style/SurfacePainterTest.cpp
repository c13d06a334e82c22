/*
 * Compares surfaces painted from a kept layer with the same surfaces drawn afresh, and counts the
 * drawing calls each way costs. One helper sends a surface description to either the keeping
 * painter or its uncached twin, onto a real image when pixels matter or onto a counting device
 * when calls matter. The layers live in the application-wide QPixmapCache, so each test clears it
 * before painting; what a paint does then depends on how many times the same surface was painted
 * since.
 */
#include "app/style/SurfacePainter.h"

#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/SecondaryGlassButton.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace ostrel;

namespace {

// A device that draws nothing and counts what is painted on it.
class CountingDevice final : public QPaintDevice {
public:
    struct Counts {
        int pixmaps = 0;
        int images = 0;
        int paths = 0;
        int other = 0;
    };

    // QPainter asks for the engine through this const method yet needs a pointer it can change,
    // which is why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const Counts& counts() const { return engine_.counts; }

protected:
    // Describes a 900 by 400 surface at 96 dpi and ratio 1, matching the image that warms the
    // cache in the repaint test.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 900;
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this metric by the same scale to get the fractional ratio, so returning the
        // scale itself means exactly 1. The default branch's 1 would come out as a ratio close to
        // zero.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Claiming each feature keeps QPainter from emulating a missing one, which would turn one
        // call into others and upset the counts.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // A false here would leave the painter inactive, and nothing drawn would reach the
        // counters.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++counts.pixmaps; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            ++counts.images;
        }
        void drawPath(const QPainterPath&) override { ++counts.paths; }
        // The integer overloads of drawPolygon and drawRects in the base class convert and forward
        // to these, so they are counted too.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++counts.other; }
        void drawRects(const QRectF*, int) override { ++counts.other; }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++counts.other; }
        Type type() const override { return QPaintEngine::User; }

        Counts counts;
    };

    mutable Engine engine_;
};

// Makes a page of `size` logical units: 360 by 140 at ratio 1.5 becomes 540 by 210 pixels. The
// ratio is set on the image so that painters go on using logical coordinates. The pixels are
// opaque, so their premultiplied values equal the plain ones.
QImage page(QSize size, double ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Something under the glass for it to blend with: a gradient of ink across the page.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(255 * x / image.width(), 180, 255 * y / image.height());
    }
    return image;
}

// Returns the greatest gap in any one channel of any pixel, not a sum: 120 against 122 in red with
// the rest equal gives 2. Both images must be of 32-bit pixels, and `b` at least as large as `a`,
// whose size alone bounds the loops.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])),
                                std::abs(qBlue(left[x]) - qBlue(right[x])),
                                std::abs(qAlpha(left[x]) - qAlpha(right[x]))});
    }
    return largest;
}

}  // namespace

// A surface the kit keeps drawn: a glass panel of `radius`, a glass cluster, a capsule of the
// track's colour, or a hero or secondary button's capsule (`opaque` standing for pressed, or
// flat).
struct Kept {
    enum class Kind { panel, cluster, capsule, hero, secondary };
    Kind kind;
    QRectF rect;
    // Read for panels only; the other kinds pass 0.
    qreal radius;
    ColorScheme scheme;
    // Clusters and capsules ignore this. The tables fill the struct by position, so a new or moved
    // field shifts their values.
    bool opaque;
};

// Paints `surface` by the keeping path when `kept` is true and by the direct one otherwise. Both
// branches of a kind must receive the same arguments, or the comparison would measure the
// arguments rather than the keeping.
void paint(QPainter& painter, const Kept& surface, bool kept)
{
    switch (surface.kind) {
    case Kept::Kind::panel:
        if (kept)
            SurfacePainter::paintGlassPanel(painter, surface.rect, surface.radius, surface.scheme, surface.opaque);
        else
            SurfacePainter::paintGlassPanelUncached(painter, surface.rect, surface.radius, surface.scheme,
                                                    surface.opaque);
        return;
    case Kept::Kind::cluster:
        if (kept)
            SurfacePainter::paintGlassCluster(painter, surface.rect, surface.scheme);
        else
            SurfacePainter::paintGlassClusterUncached(painter, surface.rect, surface.scheme);
        return;
    case Kept::Kind::capsule: {
        const QColor track = Color::controlTrack().resolved(surface.scheme);
        if (kept) {
            SurfacePainter::paintCapsule(painter, surface.rect, track);
        } else {
            // A plain fillPath follows the painter's own hints, and without this one the reference
            // capsule would have jagged edges.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(SurfacePainter::capsule(surface.rect), track);
        }
        return;
    }
    case Kept::Kind::hero: {
        const QColor tint = Color::brandAccent().resolved(surface.scheme);
        if (kept)
            HeroButton::paintBackground(painter, surface.rect, tint, surface.opaque, surface.scheme);
        else
            HeroButton::paintBackgroundAfresh(painter, surface.rect, tint, surface.opaque, surface.scheme);
        return;
    }
    case Kept::Kind::secondary:
        if (kept)
            SecondaryGlassButton::paintBackground(painter, surface.rect, surface.opaque, false, surface.scheme);
        else
            SecondaryGlassButton::paintBackgroundAfresh(painter, surface.rect, surface.opaque, false, surface.scheme);
        return;
    }
}

TEST(SurfacePainter, AKeptSurfaceLooksAsDrawnAfresh)
{
    struct Case {
        Kept surface;
        double ratio;
    };
    // Fractional places and ratios put edges between pixels, where a layer could land shifted: x
    // 20.25 at ratio 1.5 is device pixel 30.375. One panel asks for radius 100 although half its
    // height is only 45.
    const Case cases[] = {
        {{Kept::Kind::panel, QRectF(20, 12, 300, 90), 20, ColorScheme::light, false}, 1},
        {{Kept::Kind::panel, QRectF(20.5, 12.25, 300, 90), 20, ColorScheme::dark, false}, 1},
        {{Kept::Kind::panel, QRectF(20, 12, 300, 90), 100, ColorScheme::light, true}, 1},
        {{Kept::Kind::panel, QRectF(20, 12, 300, 90.5), 20, ColorScheme::light, false}, 2},
        {{Kept::Kind::panel, QRectF(20.25, 12, 300, 90), 18, ColorScheme::dark, true}, 1.5},
        {{Kept::Kind::cluster, QRectF(20, 12, 260, 48), 0, ColorScheme::light, false}, 1},
        {{Kept::Kind::cluster, QRectF(20.5, 12, 260, 48), 0, ColorScheme::dark, false}, 2},
        // A sliding pill's places: off the pixel grid it reaches into the next pixel.
        {{Kept::Kind::capsule, QRectF(40, 20, 97, 24), 0, ColorScheme::light, false}, 1},
        {{Kept::Kind::capsule, QRectF(40.6, 20.3, 97.5, 24), 0, ColorScheme::dark, false}, 1},
        {{Kept::Kind::capsule, QRectF(40.6, 20.3, 97.5, 24), 0, ColorScheme::light, false}, 2},
        {{Kept::Kind::hero, QRectF(30, 20, 120, 34), 0, ColorScheme::light, false}, 1},
        {{Kept::Kind::hero, QRectF(30.5, 20.5, 120, 34), 0, ColorScheme::dark, true}, 2},
        {{Kept::Kind::secondary, QRectF(30, 20, 96, 28), 0, ColorScheme::light, false}, 1},
        {{Kept::Kind::secondary, QRectF(30.25, 20, 96, 28), 0, ColorScheme::dark, true}, 2},
    };
    for (const Case& c : cases) {
        // Each case must start with no layer, or its first round would not be a first paint.
        QPixmapCache::clear();
        QImage fresh = page(QSize(360, 140), c.ratio);
        const QImage under = fresh.copy();
        {
            QPainter painter(&fresh);
            paint(painter, c.surface, false);
        }
        // The first paint draws afresh, the second makes the layer, the third copies it.
        for (int round = 0; round < 3; ++round) {
            // Each round starts from the untouched page, since translucent glass painted over
            // itself would grow denser and differ from `fresh`.
            QImage onto = under.copy();
            QPainter painter(&onto);
            paint(painter, c.surface, true);
            painter.end();
            // Three blends rounded in another order: a level or two apart, never more.
            EXPECT_LE(largestDifference(onto, fresh), 2)
                << "kind " << static_cast<int>(c.surface.kind) << " radius " << c.surface.radius << " ratio "
                << c.ratio << " round " << round;
        }
    }
}

TEST(SurfacePainter, AKeptSurfaceRepaintedIsOneCopy)
{
    const Kept surfaces[] = {{Kept::Kind::panel, QRectF(12, 8, 754, 190), 20, ColorScheme::light, false},
                             {Kept::Kind::cluster, QRectF(12, 8, 534, 72), 0, ColorScheme::dark, false},
                             {Kept::Kind::capsule, QRectF(12.5, 8, 363, 30), 0, ColorScheme::light, false},
                             {Kept::Kind::hero, QRectF(12, 8, 120, 34), 0, ColorScheme::light, false},
                             {Kept::Kind::secondary, QRectF(12, 8, 96, 28), 0, ColorScheme::light, false}};
    for (const Kept& surface : surfaces) {
        QPixmapCache::clear();
        // Only the cache matters here, so the image's pixels stay unset and are not read. Two
        // rounds are needed because the layer is made on the second paint.
        QImage warm(900, 400, QImage::Format_ARGB32_Premultiplied);
        for (int round = 0; round < 2; ++round) {
            QPainter painter(&warm);
            paint(painter, surface, true);
        }
        CountingDevice device;
        {
            QPainter painter(&device);
            paint(painter, surface, true);
        }
        // The copy may arrive as a pixmap or as an image, so the two counts are added.
        EXPECT_EQ(device.counts().pixmaps + device.counts().images, 1) << "kind " << static_cast<int>(surface.kind);
        EXPECT_EQ(device.counts().paths, 0) << "no rounded shape is filled or stroked again";
        EXPECT_EQ(device.counts().other, 0);
    }
}

TEST(SurfacePainter, ASurfaceGlidingToANewSizeEachFrameIsNotKept)
{
    QPixmapCache::clear();
    for (int frame = 0; frame < 12; ++frame) {
        // Heights run 160, 162.5 and so on to 187.5, so no size comes twice. The cache is cleared
        // only before the loop, which lets a layer wrongly reused from an earlier frame show up as
        // a frame without paths.
        const Kept glass{Kept::Kind::panel, QRectF(12, 8, 754, 160 + 2.5 * frame), 20, ColorScheme::light, false};
        CountingDevice device;
        {
            QPainter painter(&device);
            paint(painter, glass, true);
        }
        EXPECT_GT(device.counts().paths, 0) << "frame " << frame << ": drawn straight onto the page";
    }
}

TEST(SurfacePainter, AKeptSurfaceUnderAPressedScaleIsDrawnAfresh)
{
    QPixmapCache::clear();
    // The capsule's centre is (80, 37), from 20 + 120 / 2 and 20 + 34 / 2. The translations below
    // scale about that point, so the 120 wide capsule shrinks to 115.2 in place.
    const QRectF capsule(20, 20, 120, 34);
    const QColor tint = Color::brandAccent().resolved(ColorScheme::light);
    QImage fresh = page(QSize(200, 90), 1);
    QImage kept = fresh.copy();
    for (QImage* image : {&fresh, &kept}) {
        QPainter painter(image);
        painter.translate(80, 37);
        painter.scale(0.96, 0.96);
        painter.translate(-80, -37);
        if (image == &kept)
            HeroButton::paintBackground(painter, capsule, tint, true, ColorScheme::light);
        else
            HeroButton::paintBackgroundAfresh(painter, capsule, tint, true, ColorScheme::light);
    }
    // Equality is exact here, without the two levels allowed above, because both images should
    // come from the same direct drawing.
    EXPECT_EQ(kept, fresh) << "a kept layer stretched would blur the capsule";
}

TEST(SurfacePainter, ASurfaceAsLargeAsAWindowOnASharpScreenIsKept)
{
    QPixmapCache::clear();
    // A window-sized sheet at twice the pixels: its layer alone is more than Qt keeps unless
    // told otherwise.
    QImage onto(120, 120, QImage::Format_ARGB32_Premultiplied);
    // The page is only 60 by 60 logical units, but the layer follows the sheet: 2000 by 2600
    // pixels, about 20.8 million bytes at four a pixel, against Qt's default limit of 10240 KB.
    onto.setDevicePixelRatio(2);
    int drawn = 0;
    // Were the layer refused by the cache, the later rounds would call the drawing function again
    // and the count would pass 2.
    for (int round = 0; round < 4; ++round) {
        QPainter painter(&onto);
        SurfacePainter::paintKept(painter, QStringLiteral("window-sized"), QRectF(0, 0, 1000, 1300), QMarginsF(),
                                  [&drawn](QPainter&) { ++drawn; });
    }
    EXPECT_EQ(drawn, 2) << "drawn onto the page once, into the kept layer once, then only copied";
}
