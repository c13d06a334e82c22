/*
 * Turns painting into bytes: a QPainter opened on the key reaches an engine that appends a letter
 * for a call and then its arguments, and fills no pixels. QPainter passes changed state to
 * updateState before the drawing it applies to, so state and shapes lie in the record in painting
 * order. PaperCanvas paints a sheet here first and looks for the record among its kept sheets.
 * Values go in as raw memory, some of them Qt cache keys, so records compare only within one run
 * of the program.
 */
#include "app/paper/DrawingKey.h"

#include <QBrush>
#include <QGradient>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QRegion>
#include <QTextItem>
#include <QTransform>

#include <climits>
#include <cmath>

namespace ostrel {

class DrawingKey::Engine final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating gradients, transforms or clips with
    // simpler commands, so they arrive here as they were asked for.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QByteArray bytes;

    // QPainter stays inactive on a device whose engine refuses to begin, and nothing would be
    // recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& change) override
    {
        // The flags go in ahead of the values because only the changed fields follow: they tell a
        // lone opacity from a lone pen. The order of the tests below is part of the format.
        const DirtyFlags dirty = change.state();
        tag('S');
        number(static_cast<qint64>(dirty));
        if (dirty & DirtyPen)
            pen(change.pen());
        if (dirty & DirtyBrush)
            brush(change.brush());
        if (dirty & DirtyBrushOrigin)
            point(change.brushOrigin());
        if (dirty & DirtyBackground)
            brush(change.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            number(change.backgroundMode());
        if (dirty & DirtyFont)
            text(change.font().key());
        if (dirty & DirtyTransform)
            transform(change.transform());
        if (dirty & DirtyClipEnabled)
            number(change.isClipEnabled() ? 1 : 0);
        if (dirty & DirtyClipPath) {
            // The operation matters as much as the path: the same outline can replace the clip or
            // narrow the one before it.
            number(change.clipOperation());
            path(change.clipPath());
        }
        if (dirty & DirtyClipRegion) {
            number(change.clipOperation());
            for (const QRect& r : change.clipRegion())
                rect(QRectF(r));
        }
        if (dirty & DirtyHints)
            number(static_cast<qint64>(change.renderHints()));
        if (dirty & DirtyCompositionMode)
            number(change.compositionMode());
        if (dirty & DirtyOpacity)
            real(change.opacity());
    }

    void drawPath(const QPainterPath& p) override
    {
        tag('P');
        path(p);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        tag('G');
        // The same points may be an open line or a filled shape; the mode tells them apart.
        number(mode);
        for (int i = 0; i < count; ++i)
            point(points[i]);
    }
    // Integer rectangles come here too, since Qt's base overload converts them; the same holds for
    // lines, points, polygons and ellipses.
    void drawRects(const QRectF* rects, int count) override
    {
        tag('R');
        for (int i = 0; i < count; ++i)
            rect(rects[i]);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        tag('L');
        for (int i = 0; i < count; ++i) {
            point(lines[i].p1());
            point(lines[i].p2());
        }
    }
    void drawEllipse(const QRectF& r) override
    {
        tag('E');
        rect(r);
    }
    void drawPoints(const QPointF* points, int count) override
    {
        tag('O');
        for (int i = 0; i < count; ++i)
            point(points[i]);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        tag('T');
        point(p);
        text(item.font().key());
        text(item.text());
        number(static_cast<qint64>(item.renderFlags()));
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        tag('X');
        rect(r);
        rect(source);
        // Copies that share their pixels share this key, while equal pixmaps made separately
        // differ. That errs on the harmless side: a needless second picture, not a wrong match.
        number(pixmap.cacheKey());
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& at) override
    {
        tag('Y');
        rect(r);
        point(at);
        number(pixmap.cacheKey());
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        // An image made anew for each drawing (a small shadow, a fading layer) is told by
        // its pixels, not by its identity.
        tag('I');
        rect(r);
        rect(source);
        number(static_cast<qint64>(flags));
        imagePixels(image);
    }

private:
    void tag(char c) { bytes.append(c); }
    void number(qint64 value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    // Exact bits, with no rounding: coordinates that differ in the last place make different
    // records.
    void real(double value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void point(const QPointF& p)
    {
        real(p.x());
        real(p.y());
    }
    void rect(const QRectF& r)
    {
        point(r.topLeft());
        point(r.bottomRight());
    }
    void text(const QString& s)
    {
        // The length comes first so that neighbouring strings cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        number(s.size());
        bytes.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    }
    void transform(const QTransform& t)
    {
        for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            real(v);
    }
    void path(const QPainterPath& p)
    {
        number(p.fillRule());
        number(p.elementCount());
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            // A cubic curve takes three elements, its first control point and two data points, so
            // the type is needed to read the coordinates.
            number(e.type);
            real(e.x);
            real(e.y);
        }
    }
    void imagePixels(const QImage& image)
    {
        // Size and format stand beside the hashes because the same bytes could be a 10 by 20 image
        // or a 20 by 10 one.
        number(image.width());
        number(image.height());
        number(image.format());
        real(image.devicePixelRatio());
        // Two hashes with different seeds stand for the pixels, 16 bytes however large the image;
        // a false match needs both to agree at once.
        number(static_cast<qint64>(qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes()))));
        number(static_cast<qint64>(qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes()), 0x5eed)));
    }
    void brush(const QBrush& b)
    {
        number(b.style());
        number(static_cast<qint64>(b.color().rgba64()));
        transform(b.transform());
        // Null unless the style is one of the gradients. The type checked below decides which cast
        // is valid, and each kind adds the geometry that the common fields lack.
        if (const QGradient* g = b.gradient()) {
            number(g->type());
            number(g->spread());
            number(g->coordinateMode());
            number(g->interpolationMode());
            for (const QGradientStop& stop : g->stops()) {
                real(stop.first);
                number(static_cast<qint64>(stop.second.rgba64()));
            }
            if (g->type() == QGradient::LinearGradient) {
                const auto* linear = static_cast<const QLinearGradient*>(g);
                point(linear->start());
                point(linear->finalStop());
            } else if (g->type() == QGradient::RadialGradient) {
                const auto* radial = static_cast<const QRadialGradient*>(g);
                point(radial->center());
                point(radial->focalPoint());
                real(radial->centerRadius());
                real(radial->focalRadius());
            } else if (g->type() == QGradient::ConicalGradient) {
                const auto* conical = static_cast<const QConicalGradient*>(g);
                point(conical->center());
                real(conical->angle());
            }
        }
        // A texture goes by identity, unlike a drawn image. The grained tiles that PaperCanvas
        // fills faces with are kept between frames, so their keys hold steady.
        if (b.style() == Qt::TexturePattern)
            number(b.textureImage().cacheKey());
    }
    void pen(const QPen& p)
    {
        number(p.style());
        real(p.widthF());
        number(p.capStyle());
        number(p.joinStyle());
        real(p.miterLimit());
        // A cosmetic pen keeps its width under any transform, so equal widths alone do not mean
        // equal strokes.
        number(p.isCosmetic() ? 1 : 0);
        for (double d : p.dashPattern())
            real(d);
        real(p.dashOffset());
        brush(p.brush());
    }
};

// A ratio of zero, below zero or NaN fails the test and becomes 1.
DrawingKey::DrawingKey(QSize size, double ratio) : size_(size), ratio_(ratio > 0 ? ratio : 1), engine_(std::make_unique<Engine>()) {}

// Defined here, where Engine is complete, because the unique_ptr must be able to delete it.
DrawingKey::~DrawingKey() = default;

const QByteArray& DrawingKey::record() const
{
    // A reference to the live bytes: painting on the key again appends to them, as nothing clears
    // the record.
    return engine_->bytes;
}

QPaintEngine* DrawingKey::paintEngine() const
{
    return engine_.get();
}

int DrawingKey::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // Millimetres at the 96 dots per inch reported below: 960 pixels give 254.
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        // The whole-number ratio rounds up, and the scaled one carries the fraction: 1.5 gives 2
        // here and 1.5 times Qt's fixed scale below.
        return static_cast<int>(std::ceil(ratio_));
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(std::lround(ratio_ * devicePixelRatioFScale()));
    }
    return 0;
}

}  // namespace ostrel
