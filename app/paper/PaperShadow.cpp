#include "app/paper/PaperShadow.h"

#include "app/paper/DevicePixels.h"
#include "app/style/SurfacePainter.h"

#include <QCache>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace ostrel::PaperShadow {

namespace {

// Shadows of fewer device pixels than this are not kept.
constexpr qint64 smallestKept = 96 * 96;

QCache<QByteArray, QImage>& cache()
{
    // Cost in kilobytes: about 48 MB of shadows at most.
    static QCache<QByteArray, QImage> images(48 * 1024);
    return images;
}

// The outline's own form, independent of where it lies: its elements relative to its
// bounding box's corner, to a hundredth of a point.
QByteArray keyOf(const QPainterPath& outline, const QRectF& bounds, double blur, const QColor& color, double ratio)
{
    QByteArray key;
    key.reserve(64 + outline.elementCount() * 12);
    key.append(QByteArray::number(std::lround(bounds.width() * 100))).append('x');
    key.append(QByteArray::number(std::lround(bounds.height() * 100))).append(':');
    key.append(QByteArray::number(std::lround(blur * 2))).append(':');
    key.append(QByteArray::number(std::lround(ratio * 100))).append(':');
    key.append(QByteArray::number(color.rgba(), 16)).append(':');
    key.append(QByteArray::number(static_cast<int>(outline.fillRule()))).append(':');
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        key.append(static_cast<char>('a' + static_cast<int>(e.type)));
        key.append(QByteArray::number(std::lround((e.x - bounds.left()) * 100))).append(',');
        key.append(QByteArray::number(std::lround((e.y - bounds.top()) * 100)));
    }
    return key;
}

}  // namespace

Image of(const QPainterPath& outline, double blur, const QColor& color, double pixelRatio)
{
    const QRectF bounds = outline.boundingRect();
    if (outline.isEmpty() || !std::isfinite(blur) || blur < 0 || !(bounds.width() > 0) || !(bounds.height() > 0) ||
        !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return {};
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
    // The blur is three passes of a box a third of its width in device pixels wide, so every
    // blur that rounds to the same box draws the same shadow: keyed by the box, a landing
    // whose blur changes every frame reuses one image over several frames instead of
    // filling the cache with near-copies.
    const long box = blur > 0 ? std::max(1L, std::lround(blur * ratio / 3)) : 0;
    const double radius = static_cast<double>(box) * 3 / ratio;
    const double margin = std::ceil(radius) + 1;
    const QPointF topLeft(std::floor(bounds.left()) - margin, std::floor(bounds.top()) - margin);
    const int width = static_cast<int>(std::ceil((bounds.right() - topLeft.x() + margin) * ratio));
    const int height = static_cast<int>(std::ceil((bounds.bottom() - topLeft.y() + margin) * ratio));
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > 16'000'000)
        return {};
    // A small shadow is made again in a few microseconds; kept, the ones of a shape that
    // grows or shrinks every frame (the distill's drop) would pile up by the thousand and
    // push the large shadows of the scenes out of the cache.
    const bool kept = static_cast<qint64>(width) * height >= smallestKept;
    const QByteArray key = kept ? keyOf(outline, QRectF(topLeft, bounds.size()), radius, color, ratio) : QByteArray();
    if (const QImage* cached = kept ? cache().object(key) : nullptr)
        return {*cached, topLeft};

    // The outline's coverage, as the alpha of opaque black copied over a transparent image:
    // the same coverage an alpha-only image would get, but Qt fills these spans in place,
    // where for an alpha-only image it hands them to its helper threads and waits for them.
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.scale(ratio, ratio);
        painter.translate(-topLeft);
        painter.fillPath(outline, Qt::black);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        uint8_t* row = pixels.data() + static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(qAlpha(line[x]));
    }
    if (box > 0)
        SurfacePainter::blurMask(pixels, width, height, static_cast<double>(box) * 3);
    // One colour for every pixel, so each of the 256 coverages has one premultiplied value.
    const QRgb base = color.rgba();
    std::array<QRgb, 256> shades{};
    for (int coverage = 0; coverage < 256; ++coverage)
        shades[static_cast<size_t>(coverage)] =
            qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), qAlpha(base) * coverage / 255));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = shades[row[x]];
    }
    image.setDevicePixelRatio(ratio);
    if (kept)
        cache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return {image, topLeft};
}

void draw(QPainter& painter, const QPainterPath& outline, double blur, const QColor& color, const QPointF& offset,
          double opacity, bool onWholePixels)
{
    if (!(opacity > 0))
        return;
    const std::optional<double> deviceScale = onWholePixels ? DevicePixels::scale(painter) : std::nullopt;
    const double ratio = deviceScale ? *deviceScale
                                     : painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Image shadow = of(outline, blur, color, ratio);
    if (shadow.image.isNull())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    if (!deviceScale || !DevicePixels::copy(painter, shadow.topLeft + offset, shadow.image))
        painter.drawImage(shadow.topLeft + offset, shadow.image);
    painter.restore();
}

int cachedCount()
{
    return static_cast<int>(cache().count());
}

void clearCache()
{
    cache().clear();
}

}  // namespace ostrel::PaperShadow
