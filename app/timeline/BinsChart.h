#pragma once

// One layer of the timeline's bars: every bin drawn once into a pixmap in one colour, kept
// until the bins, the peak, the domain, the size, the pixel ratio or the colour change, so
// that moving the range or the limit only blits it.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/TimelineBin.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

#include <cstdint>
#include <vector>

namespace ostrel {

class BinsChart {
public:
    // What the pixmap depends on.
    struct Key {
        std::vector<TimelineBin> bins;
        int64_t peak = 0;
        DateRange domain;
        QSize size;
        qreal pixelRatio = 1;
        QRgb color = 0;
        bool operator==(const Key&) const = default;
    };

    // The layer for `key`, drawn again only when it differs from the last one.
    const QPixmap& layer(Key key);
    // How often this layer has been drawn.
    int draws() const { return draws_; }

    // Paints the bars of `key` into `painter`, over its size on a transparent device.
    static void paint(QPainter& painter, const Key& key);

private:
    Key key_;
    QPixmap pixmap_;
    bool valid_ = false;
    int draws_ = 0;
};

}  // namespace ostrel
