#pragma once

// How well a check box's or a radio button's edge shows: its indicator as drawn in its window,
// against the paper just outside it.

#include "app/support/Contrast.h"

#include <QAbstractButton>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace ostrel::test {

// The weakest of the indicator's four sides: on each, the strongest of the pixels across the
// edge at the side's middle, against the paper three pixels to the indicator's left.
inline double indicatorEdgeContrast(QAbstractButton& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    const bool radio = qobject_cast<QRadioButton*>(&box) != nullptr;
    const QRect indicator =
        box.style()
            ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &box)
            .translated(box.mapTo(box.window(), QPoint(0, 0)));
    const QImage picture = box.window()->grab().toImage();
    const QColor paper = picture.pixelColor(indicator.left() - 3, indicator.center().y());
    const auto strongest = [&](QPoint from, QPoint step) {
        double best = 1;
        for (int i = 0; i < 3; ++i)
            best = std::max(best, contrastRatio(picture.pixelColor(from + i * step), paper));
        return best;
    };
    const QPoint middle = indicator.center();
    return std::min({strongest({indicator.left(), middle.y()}, {1, 0}), strongest({indicator.right(), middle.y()}, {-1, 0}),
                     strongest({middle.x(), indicator.top()}, {0, 1}), strongest({middle.x(), indicator.bottom()}, {0, -1})});
}

}  // namespace ostrel::test
