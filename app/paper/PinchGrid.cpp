/*
 * Computes how a page, cut into cells, collapses into one point. over() fixes the row count,
 * moved() shifts a single grid point for a given progress, and cells() builds the drawable cells
 * from those points. A grid with 0 rows yields no cells.
 */
#include "app/paper/PinchGrid.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

}  // namespace

// The drop is born 96 above the landing point, but at least 56 above the page's bottom edge. With
// a bottom of 400, a landing at y 500 gives min(404, 344) = 344.
QPointF PinchGrid::birthPoint(const QPointF& landing, const QRectF& paper)
{
    return {landing.x(), std::min(landing.y() - 96, paper.bottom() - 56)};
}

PinchGrid PinchGrid::over(const QRectF& paper, const QPointF& birth)
{
    PinchGrid grid;
    grid.paper = paper;
    grid.birth = birth;
    if (!finiteRect(paper) || !(paper.width() >= 1) || !(paper.height() >= 1) || !std::isfinite(birth.x()) ||
        !std::isfinite(birth.y()))
        return grid;
    const double cellW = paper.width() / columns;
    // A 700×1000 page has columns 50 wide, so rows may be 35 tall: 1000 / 35 rounds up to 29 rows.
    // On very tall pages the cap of maxRows wins and rows grow taller than that.
    const double wanted = std::ceil(paper.height() / (0.7 * cellW));
    grid.rows = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(maxRows)));
    return grid;
}

std::pair<QPointF, double> PinchGrid::moved(int row, int column, double progress) const
{
    const double cellW = paper.width() / columns;
    const double cellH = rows > 0 ? paper.height() / rows : 0;
    const QPointF p(paper.left() + column * cellW, paper.top() + row * cellH);
    double maxDist = 0;
    for (const QPointF& corner : {paper.topLeft(), paper.topRight(), paper.bottomLeft(), paper.bottomRight()})
        maxDist = std::max(maxDist, std::hypot(corner.x() - birth.x(), corner.y() - birth.y()));
    if (!(maxDist > 1))
        maxDist = 1;
    const QPointF d = p - birth;
    // Distance delays the start: a point at the birth point runs over progress 0 to 0.5, the
    // farthest corner over 0.5 to 1. At progress 0.5 a point half as far as that corner gets t = 2
    // × (0.5 − 0.25) = 0.5, hence s = 0.5 and half its distance left.
    const double t = std::clamp(2 * (progress - 0.5 * std::hypot(d.x(), d.y()) / maxDist), 0.0, 1.0);
    const double s = t * t * (3 - 2 * t);
    return {birth + d * (1 - s), s};
}

std::vector<PinchGrid::Cell> PinchGrid::cells(double progress) const
{
    std::vector<Cell> out;
    if (rows <= 0)
        return out;
    const double cellW = paper.width() / columns;
    const double cellH = paper.height() / rows;
    // Every grid point once, then the cells from their corners.
    std::vector<std::pair<QPointF, double>> points;
    points.reserve(static_cast<size_t>((rows + 1) * (columns + 1)));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            points.push_back(moved(r, c, progress));
    const auto at = [&](int r, int c) -> const std::pair<QPointF, double>& {
        return points[static_cast<size_t>(r * (columns + 1) + c)];
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const auto& a = at(r, c);
            const auto& b = at(r, c + 1);
            const auto& d = at(r + 1, c);
            const auto& e = at(r + 1, c + 1);
            const double weight = (a.second + b.second + d.second + e.second) / 4;
            // Cells almost wholly absorbed, or squeezed to 0.3 or less either way, are left out,
            // so the result can hold fewer than rows × columns entries.
            if (weight >= 0.985)
                continue;
            const double left = std::min({a.first.x(), b.first.x(), d.first.x(), e.first.x()});
            const double right = std::max({a.first.x(), b.first.x(), d.first.x(), e.first.x()});
            const double top = std::min({a.first.y(), b.first.y(), d.first.y(), e.first.y()});
            const double bottom = std::max({a.first.y(), b.first.y(), d.first.y(), e.first.y()});
            if (!(right - left > 0.3) || !(bottom - top > 0.3))
                continue;
            out.push_back({r, c, QRectF(paper.left() + c * cellW, paper.top() + r * cellH, cellW, cellH),
                           QRectF(left, top, right - left, bottom - top), weight});
        }
    }
    return out;
}

double PinchGrid::copperMix(double weight)
{
    // No copper up to weight 0.02, full copper from 0.32; a weight of 0.17 gives half.
    return std::clamp((weight - 0.02) / 0.3, 0.0, 1.0);
}

}  // namespace ostrel
