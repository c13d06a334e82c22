#include "app/timeline/BinsChart.h"

#include "app/timeline/TimelineGeometry.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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
    // Every pixel is filled at most once over a transparent device, where copying the colour
    // at each pixel's coverage is the same as blending it, and Qt copies spans in place
    // instead of handing them to its helper threads and waiting for them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Filling every bar as one path costs time that grows with the square of the bars on a
    // row (tens of milliseconds for a few hundred), so the bars are filled a run at a time.
    // A run ends only where the next bar starts in a later column of device pixels than the
    // last one touched, so no pixel gets coverage from two fills and the picture is the same
    // as one path's.
    const qreal ratio = key.pixelRatio > 0 ? key.pixelRatio : 1;
    QPainterPath run;
    qreal runEnd = 0;  // the device column after the run's last touched one
    for (const TimelineBin& bin : key.bins) {
        const double h = TimelineGeometry::barHeight(bin.messages, key.peak);
        if (h <= 0)
            continue;
        const TimelineGeometry::Span x =
            TimelineGeometry::xRange(TimelineGeometry::xBounds(bin, key.bins.size()), key.domain, width);
        const qreal barHeight = height * h / top;
        const QRectF rect(x.lo, height - barHeight, x.hi - x.lo, barHeight);
        const qreal radius = std::min({barRadius, rect.width() / 2, rect.height() / 2});
        if (!run.isEmpty() && std::floor(x.lo * ratio) >= runEnd) {
            painter.drawPath(run);
            run.clear();
        }
        run.addRoundedRect(rect, radius, radius);
        runEnd = std::max(runEnd, std::ceil(x.hi * ratio));
    }
    if (!run.isEmpty())
        painter.drawPath(run);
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
