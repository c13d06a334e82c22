/*
 * Turns a contact photo's bytes into a square image of the requested size and caches the result.
 * image looks up the photo and size first and calls decode only on a miss. decode checks the byte
 * count and then the picture's stated dimensions before any pixels are read, and answers each
 * failure with a null image.
 */
#include "app/page/AvatarImages.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace ostrel {

AvatarImages::AvatarImages(int64_t budgetBytes) : cache_(static_cast<qsizetype>(budgetBytes)) {}

QImage AvatarImages::decode(const std::vector<uint8_t>& bytes, int pixels)
{
    if (bytes.empty() || static_cast<int64_t>(bytes.size()) > maximumBytes || pixels <= 0)
        return {};
    // Wraps the bytes without copying them, so they must outlive the reader; both end with this
    // call.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A picture whose size the reader cannot tell is refused too.
    if (!size.isValid() || size.width() > maximumSide || size.height() > maximumSide)
        return {};
    // Scaled while decoding where the format allows: the side that is shorter fills the tile.
    const double scale = std::max(static_cast<double>(pixels) / size.width(), static_cast<double>(pixels) / size.height());
    // Only shrinks here. For 1000 by 500 at 64 pixels the scale is 0.128, giving 128 by 64; the
    // maximum guards against a side rounded below the tile.
    if (scale < 1)
        reader.setScaledSize(QSize(std::max(pixels, static_cast<int>(std::ceil(size.width() * scale))),
                                   std::max(pixels, static_cast<int>(std::ceil(size.height() * scale)))));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Also enlarges pictures smaller than the tile, so the crop below always has enough pixels.
    // From 128 by 64 it keeps the columns from 32 to 95.
    image = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((image.width() - pixels) / 2, (image.height() - pixels) / 2, pixels, pixels);
    return image.copy(middle).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage AvatarImages::image(const ContactPhoto& photo, int pixels)
{
    const std::vector<uint8_t>& bytes = photo.bytes();
    // A card's photo is shared by all its handles: one buffer, one entry.
    QByteArray key(reinterpret_cast<const char*>(&bytes), sizeof(&bytes));
    // The pixel size is part of the key, so one photo drawn at two sizes has two entries.
    key.append(QByteArray::number(static_cast<qulonglong>(bytes.size()))).append('/').append(QByteArray::number(pixels));
    if (const QImage* held = cache_.object(key))
        return *held;
    QImage decoded = decode(bytes, pixels);
    // A null image has no bytes; the minimum of 64 makes remembered failures count towards the
    // budget as well.
    const qsizetype cost = std::max<qsizetype>(64, decoded.sizeInBytes());
    auto* entry = new QImage(decoded);
    // The cache owns the entry from here and may delete it at once if it costs more than the
    // budget, so the local image is returned instead.
    cache_.insert(key, entry, cost);
    return decoded;
}

}  // namespace ostrel
