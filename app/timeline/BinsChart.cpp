#include "app/timeline/BinsChart.h"

#include "app/timeline/TimelineGeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

constexpr qreal barRadius = 1.5;

}  // namespace

void BinsChart::paint(QPainter& painter, const Key& key)
{
    const qreal width = key.size.width();
    const qreal height = key.size.height();
    const double top = TimelineGeometry::barScaleTop(key.peak);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(key.color));
    QPainterPath bars;
    for (const TimelineBin& bin : key.bins) {
        const double h = TimelineGeometry::barHeight(bin.messages, key.peak);
        if (h <= 0)
            continue;
        const TimelineGeometry::Span x =
            TimelineGeometry::xRange(TimelineGeometry::xBounds(bin, key.bins.size()), key.domain, width);
        const qreal barHeight = height * h / top;
        const QRectF rect(x.lo, height - barHeight, x.hi - x.lo, barHeight);
        const qreal radius = std::min({barRadius, rect.width() / 2, rect.height() / 2});
        bars.addRoundedRect(rect, radius, radius);
    }
    painter.drawPath(bars);
}

const QPixmap& BinsChart::layer(Key key)
{
    if (valid_ && key == key_)
        return pixmap_;
    key_ = std::move(key);
    valid_ = true;
    ++draws_;
    const QSize device = (QSizeF(key_.size) * key_.pixelRatio).toSize();
    pixmap_ = QPixmap(device.isEmpty() ? QSize(1, 1) : device);
    pixmap_.setDevicePixelRatio(key_.pixelRatio);
    pixmap_.fill(Qt::transparent);
    if (!key_.size.isEmpty()) {
        QPainter painter(&pixmap_);
        paint(painter, key_);
    }
    return pixmap_;
}

}  // namespace ostrel
