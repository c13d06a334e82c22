#include "app/style/SurfacePainter.h"

#include "app/style/Color.h"
#include "app/style/PaperGrain.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace ostrel::SurfacePainter {

namespace {

bool& reduceTransparencySwitch()
{
    static bool on = false;
    return on;
}

QColor color(const DynamicColor& dynamic, ColorScheme scheme)
{
    return dynamic.resolved(scheme);
}

QColor table(PaletteColor name, ColorScheme scheme)
{
    return DynamicColor(name).resolved(scheme);
}

// One pass of a box blur along rows (or columns) of an 8-bit mask.
void boxBlur(std::vector<uint8_t>& pixels, int width, int height, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    // Each pixel becomes the mean of the box `radius` pixels either side (pixels beyond the
    // edge count as none), rounded down; every sum a box can hold is divided once, here.
    const int window = 2 * radius + 1;
    std::vector<uint8_t> mean(static_cast<size_t>(255 * window + 1));
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<uint8_t>(sum / static_cast<size_t>(window));
    const std::vector<uint8_t> before = pixels;
    const auto row = [&](int y) { return before.data() + static_cast<size_t>(y) * width; };
    if (horizontal) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = row(y);
            uint8_t* out = pixels.data() + static_cast<size_t>(y) * width;
            int sum = 0;
            for (int x = 0; x <= radius && x < width; ++x)
                sum += in[x];
            for (int x = 0; x < width; ++x) {
                out[x] = mean[static_cast<size_t>(sum)];
                if (x - radius >= 0)
                    sum -= in[x - radius];
                if (x + radius + 1 < width)
                    sum += in[x + radius + 1];
            }
        }
        return;
    }
    // Down the columns a row at a time, a running sum per column, rather than striding down
    // each column.
    std::vector<int> sums(static_cast<size_t>(width), 0);
    for (int y = 0; y <= radius && y < height; ++y) {
        const uint8_t* in = row(y);
        for (int x = 0; x < width; ++x)
            sums[static_cast<size_t>(x)] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = mean[static_cast<size_t>(sums[static_cast<size_t>(x)])];
        if (y - radius >= 0) {
            const uint8_t* leaving = row(y - radius);
            for (int x = 0; x < width; ++x)
                sums[static_cast<size_t>(x)] -= leaving[x];
        }
        if (y + radius + 1 < height) {
            const uint8_t* entering = row(y + radius + 1);
            for (int x = 0; x < width; ++x)
                sums[static_cast<size_t>(x)] += entering[x];
        }
    }
}

// The blurred silhouette of a rounded rectangle, made once per size and kept.
QPixmap shadowPixmap(const QSizeF& size, qreal radius, const Shadow& shadow)
{
    const int margin = static_cast<int>(std::ceil(shadow.blur));
    const QString key = QStringLiteral("ostrel-shadow:%1x%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(shadow.blur)
                            .arg(shadow.color.rgba(), 0, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int width = static_cast<int>(std::ceil(size.width())) + 2 * margin;
    const int height = static_cast<int>(std::ceil(size.height())) + 2 * margin;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRect(QRectF(QPointF(margin, margin), size), radius), Qt::black);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        std::copy_n(mask.constScanLine(y), width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    blurMask(pixels, width, height, shadow.blur);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = shadow.color.rgba();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(base) * pixels[static_cast<size_t>(y * width + x)] / 255;
            line[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), alpha));
        }
    }
    cached = QPixmap::fromImage(image);
    QPixmapCache::insert(key, cached);
    return cached;
}

}  // namespace

void blurMask(std::vector<uint8_t>& pixels, int width, int height, qreal blur)
{
    if (width <= 0 || height <= 0 || !(blur > 0) || pixels.size() < static_cast<size_t>(width) * height)
        return;
    const int box = std::max(1, static_cast<int>(std::lround(blur / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(pixels, width, height, box, true);
        boxBlur(pixels, width, height, box, false);
    }
}

bool reduceTransparency()
{
    return reduceTransparencySwitch();
}

void setReduceTransparency(bool on)
{
    reduceTransparencySwitch() = on;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow)
{
    if (rect.isEmpty() || shadow.color.alpha() == 0)
        return;
    const qreal margin = std::ceil(shadow.blur);
    const QPixmap pixmap = shadowPixmap(rect.size(), radius, shadow);
    painter.drawPixmap(rect.topLeft() + shadow.offset - QPointF(margin, margin), pixmap);
}

void paintInsideBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    const qreal half = width / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(inner, std::max<qreal>(0, radius - half)));
    painter.restore();
}

void paintGrain(QPainter& painter, const QPainterPath& shape, double strength, ColorScheme scheme)
{
    const double opacity = PaperGrain::opacity(strength, scheme);
    if (opacity <= 0)
        return;
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawTiledPixmap(shape.boundingRect(), PaperGrain::tile());
    painter.restore();
}

void paintMaterial(QPainter& painter, const QPainterPath& shape, Material material, ColorScheme scheme)
{
    // No blur behind it: the panel colour nearly opaque reads as frosted without one.
    const double opacity = material == Material::regular ? 0.85 : 0.7;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color(Color::panelBackground().opacity(opacity), scheme));
    painter.restore();
}

void paintGlassSurface(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QColor& border,
                       qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    if (borderWidth > 0) {
        // Stroke twice as wide, clipped to the shape: the visible half lies inside the edge.
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.setPen(QPen(border, borderWidth * 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

QMarginsF paperSheetShadowMargins()
{
    return {18, 10, 18, 26};
}

QMarginsF glassShadowMargins()
{
    return {12, 8, 12, 16};
}

namespace {

// Whether `key` was asked for among the last few surfaces drawn afresh; remembers it if not.
bool seenOnce(const QString& key)
{
    static std::deque<QString> recent;
    if (std::find(recent.begin(), recent.end(), key) != recent.end())
        return true;
    recent.push_back(key);
    if (recent.size() > 32)
        recent.pop_front();
    return false;
}

// Qt keeps 10 MB of pixmaps unless told otherwise, less than one window-sized sheet takes on
// a sharp screen: a layer the cache refuses would be made and thrown away on every paint.
void makeRoomForLayers()
{
    static const bool once = [] {
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
        return true;
    }();
    (void)once;
}

}  // namespace

void paintKept(QPainter& painter, const QString& what, const QRectF& rect, const QMarginsF& margins,
               const std::function<void(QPainter&)>& paint)
{
    makeRoomForLayers();
    // Straight onto the page the drawing is made as it would be into the layer.
    const auto paintAfresh = [&] {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        painter.restore();
    };
    // Turned, scaled (a pressed button) or sheared, the layer would be resampled: drawn
    // afresh instead, the picture stays sharp.
    if (painter.transform().type() > QTransform::TxTranslate) {
        paintAfresh();
        return;
    }
    const QRectF area = rect + margins;
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("ostrel-%1:%2x%3:%4:%5:%6")
                            .arg(what)
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(rect.x() - std::floor(rect.x()))
                            .arg(rect.y() - std::floor(rect.y()))
                            .arg(ratio);
    QPixmap layer;
    if (!QPixmapCache::find(key, &layer)) {
        // A surface is kept from its second paint at one size: one that glides to a new
        // size every frame would otherwise be drawn twice a frame, into a layer never used
        // again and onto the page.
        if (!seenOnce(key)) {
            paintAfresh();
            return;
        }
        const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio)));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter layerPainter(&image);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.translate(-QPointF(std::floor(area.x()), std::floor(area.y())));
            paint(layerPainter);
        }
        layer = QPixmap::fromImage(image);
        QPixmapCache::insert(key, layer);
    }
    painter.drawPixmap(QPointF(std::floor(area.x()), std::floor(area.y())), layer);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    if (rect.isEmpty())
        return;
    // A pixel of room each way: a capsule off the pixel grid reaches into one more.
    const QMarginsF edge(1, 1, 1, 1);
    paintKept(painter, QStringLiteral("capsule:%1").arg(color.rgba(), 0, 16), rect, edge, [&](QPainter& layer) {
        layer.fillPath(capsule(rect), color);
    });
}

void paintPaperSheet(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    const QString what = QStringLiteral("paper-sheet:%1:%2").arg(radius).arg(scheme == ColorScheme::dark ? 1 : 0);
    paintKept(painter, what, rect, paperSheetShadowMargins(), [&](QPainter& layer) { paintPaperSheetUncached(layer, rect, radius, scheme); });
}

void paintPaperSheetUncached(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    paintShadow(painter, rect, radius, {table(PaletteColor::sheetShadowNear, scheme), 1, {0, 1}});
    paintShadow(painter, rect, radius, {table(PaletteColor::sheetShadowFar, scheme), 18, {0, 8}});
    const QPainterPath shape = roundedRect(rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color(Color::paperSheet(), scheme));
    painter.restore();
    paintGrain(painter, shape, paperGrainStrength, scheme);
}

void paintPaperSheetBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    paintInsideBorder(painter, rect, radius, color(Color::panelBorder().opacity(0.7), scheme), 0.5);
}

void paintPaperPanel(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    const QPainterPath shape = roundedRect(rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color(Color::paperSheet(), scheme));
    painter.restore();
    paintGrain(painter, shape, paperGrainStrength, scheme);
}

void paintPaperPanelBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    paintInsideBorder(painter, rect, radius, color(Color::panelBorder(), scheme), 0.5);
}

void paintGlassPanel(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme, bool opaque)
{
    // The shadow, the material and the veil are blended into one layer once, in the order
    // they would be blended onto the page: each repaint of the panel, as when anything
    // beneath or on it moves, is then one copy rather than two rounded fills and a shadow.
    const QString what =
        QStringLiteral("glass-panel:%1:%2:%3").arg(radius).arg(scheme == ColorScheme::dark ? 1 : 0).arg(opaque ? 1 : 0);
    paintKept(painter, what, rect, glassShadowMargins(),
              [&](QPainter& layer) { paintGlassPanelUncached(layer, rect, radius, scheme, opaque); });
}

void paintGlassPanelUncached(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme, bool opaque)
{
    paintShadow(painter, rect, radius, {table(PaletteColor::glassShadow, scheme), 12, {0, 4}});
    const QPainterPath shape = roundedRect(rect, radius);
    paintMaterial(painter, shape, Material::regular, scheme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color(opaque ? Color::paperSheet() : GlassMetrics::panelVeil(), scheme));
    painter.restore();
}

void paintGlassPanelBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    paintInsideBorder(painter, rect, radius, color(Color::panelBorder(), scheme), 0.5);
}

void paintGlassCluster(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    const QString what = QStringLiteral("glass-cluster:%1").arg(scheme == ColorScheme::dark ? 1 : 0);
    paintKept(painter, what, rect, glassShadowMargins(),
              [&](QPainter& layer) { paintGlassClusterUncached(layer, rect, scheme); });
}

void paintGlassClusterUncached(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    paintShadow(painter, rect, radius, {table(PaletteColor::glassShadow, scheme), 12, {0, 4}});
    // Opaque: the cluster floats over the transcript, whose lines must not ghost through it
    // between its buttons (with no blur behind it, a see-through material reads as clutter).
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(rect), color(Color::panelBackground(), scheme));
    painter.restore();
    paintInsideBorder(painter, rect, radius, color(Color::panelBorder(), scheme), 0.5);
}

void paintMaterialChip(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    paintMaterial(painter, capsule(rect), Material::thin, scheme);
}

void paintSetupCard(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool featured)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, 14),
                     color(featured ? Color::paperSheet() : Color::paperFront().opacity(0.7), scheme));
    painter.restore();
}

void paintSetupCardBorder(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool featured)
{
    if (featured)
        paintInsideBorder(painter, rect, 14, color(Color::brandAccent().opacity(0.6), scheme), 1);
    else
        paintInsideBorder(painter, rect, 14, color(Color::panelBorder().opacity(0.8), scheme), 0.5);
}

}  // namespace ostrel::SurfacePainter
