#pragma once

// A backdrop of black and white lines, and how much of it shows through a card drawn over it:
// the busiest page a glass card can stand over.

#include "app/support/Contrast.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace ostrel::test {

class StripedBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 4) {
            painter.fillRect(0, y, width(), 2, Qt::black);
            painter.fillRect(0, y + 2, width(), 2, Qt::white);
        }
    }
};

// The contrast of the lightest pixel of `band` in `picture` against its darkest: 1 where the
// band is even, more the more the lines behind it show through.
inline double showThrough(const QImage& picture, const QRect& band)
{
    double darkest = 1;
    double lightest = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const double luminance = relativeLuminance(picture.pixelColor(x, y));
            darkest = std::min(darkest, luminance);
            lightest = std::max(lightest, luminance);
        }
    return (lightest + 0.05) / (darkest + 0.05);
}

}  // namespace ostrel::test
