#pragma once

// The grid by which the page's snapshot is pulled into the birth point of the drop: 14
// columns, rows no taller than 0.7 of a column, each grid point moving towards the point
// as the pinch proceeds, the nearest first.

#include <QPointF>
#include <QRectF>

#include <vector>

namespace ostrel {

struct PinchGrid {
    static constexpr int columns = 14;
    static constexpr int maxRows = 64;

    struct Cell {
        int row;
        int column;
        QRectF source;  // the cell's own rectangle of the page
        QRectF target;  // where it is drawn now
        double weight;  // mean absorption of its corners
    };

    QRectF paper;
    QPointF birth;
    int rows = 0;

    // Nothing (rows 0) for a page under 1 point either way or not finite.
    static PinchGrid over(const QRectF& paper, const QPointF& birth);
    // The birth point of the drop for a landing point and a page.
    static QPointF birthPoint(const QPointF& landing, const QRectF& paper);

    // A grid point moved for `progress`, with its weight (0 at rest, 1 absorbed).
    std::pair<QPointF, double> moved(int row, int column, double progress) const;
    // The cells still worth drawing at `progress`, top row first.
    std::vector<Cell> cells(double progress) const;
    // How much copper shows in a cell of this weight (0 ink, 1 copper).
    static double copperMix(double weight);
};

}  // namespace ostrel
