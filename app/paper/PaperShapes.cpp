/*
 * Builds closed outlines, from point lists or fitted to a given rectangle; the fitted ones give an
 * empty path when drawable() refuses the rectangle. Straight-edged shapes become point lists for
 * polygon(), which rounds corners through tangentArc(). The card and keyhole join simpler outlines
 * into one, while the shackle and drop are traced step by step. tangentArc() starts from the
 * path's current point, so the order of calls along an outline matters.
 */
#include "app/paper/PaperShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::PaperShapes {

namespace {

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

}  // namespace

bool drawable(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

void tangentArc(QPainterPath& path, const QPointF& corner, const QPointF& next, double radius)
{
    const QPointF current = path.currentPosition();
    const QPointF toPrevious = current - corner;
    const QPointF toNext = next - corner;
    const double a = length(toPrevious);
    const double b = length(toNext);
    // Also catches a radius that is not a number; a side of no length would divide by zero below.
    if (!(radius > 0) || a <= 1e-9 || b <= 1e-9) {
        path.lineTo(corner);
        return;
    }
    const QPointF u = toPrevious / a;
    const QPointF v = toNext / b;
    // Rounding can push the dot product just past 1, where acos gives no number.
    const double cosine = std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0);
    const double angle = std::acos(cosine);  // the corner's inner angle
    if (angle < 1e-6 || std::numbers::pi - angle < 1e-6) {
        path.lineTo(corner);  // straight or folded back: no circle touches both lines
        return;
    }
    // At a right angle a radius of 10 touches 10 from the corner; at 60 degrees, 17.3. The reach
    // is not cut to the sides, so the radius has to fit them.
    const double reach = radius / std::tan(angle / 2);  // corner to each touching point
    const QPointF start = corner + u * reach;
    const QPointF end = corner + v * reach;
    // The centre lies on the bisector, radius / sin(angle / 2) from the corner.
    QPointF bisector = u + v;
    bisector /= length(bisector);
    const QPointF centre = corner + bisector * (radius / std::sin(angle / 2));
    path.lineTo(start);
    const auto degrees = [&](const QPointF& p) {
        // Qt's angles run counter-clockwise with y up.
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / std::numbers::pi;
    };
    const double from = degrees(start);
    double sweep = degrees(end) - from;
    // Takes the short way round: from 170 to -170 the difference of -340 becomes 20.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), from, sweep);
}

QPainterPath polygon(const std::vector<QPointF>& points, const std::vector<double>& radii)
{
    QPainterPath path;
    const size_t n = points.size();
    if (n < 3 || radii.empty())
        return path;
    if (!std::all_of(points.begin(), points.end(), finitePoint))
        return path;
    // Starting halfway along the last side gives corner 0 a side to come in from, so it can be
    // rounded too. Each corner then ends on the side leading to the next, and closing the path
    // completes the last side.
    path.moveTo((points[n - 1] + points[0]) / 2);
    for (size_t i = 0; i < n; ++i) {
        const QPointF& next = points[(i + 1) % n];
        const double r = radii[i % radii.size()];
        if (std::isfinite(r) && r > 0)
            tangentArc(path, points[i], next, r);
        else
            path.lineTo(points[i]);
    }
    path.closeSubpath();
    return path;
}

QPainterPath continuousRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                            double bottomLeft)
{
    QPainterPath path;
    if (!drawable(rect))
        return path;
    const double limit = std::min(rect.width(), rect.height()) / 2;
    const auto fit = [limit](double r) { return std::isfinite(r) ? std::clamp(r, 0.0, limit) : 0.0; };
    // The curve starts a little before a circular corner would and bends more gently at its
    // ends; its reach is capped so that two corners never overlap along a side.
    const auto reach = [limit](double r) { return std::min(r * 1.28, limit); };
    // On a 100 by 40 rectangle the limit is 20: a radius of 10 starts its curve 12.8 from the
    // corner, while 18 would need 23 and is held at 20.
    const double tl = fit(topLeft), tr = fit(topRight), br = fit(bottomRight), bl = fit(bottomLeft);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Each corner is one cubic from the side to the side; the handles stop short of the
    // corner point so that the curve stays inside a circular corner's hull.
    constexpr double handle = 0.19;
    path.moveTo(l + reach(tl), t);
    path.lineTo(r - reach(tr), t);
    if (tr > 0)
        path.cubicTo(r - reach(tr) * handle, t, r, t + reach(tr) * handle, r, t + reach(tr));
    path.lineTo(r, b - reach(br));
    if (br > 0)
        path.cubicTo(r, b - reach(br) * handle, r - reach(br) * handle, b, r - reach(br), b);
    path.lineTo(l + reach(bl), b);
    if (bl > 0)
        path.cubicTo(l + reach(bl) * handle, b, l, b - reach(bl) * handle, l, b - reach(bl));
    path.lineTo(l, t + reach(tl));
    if (tl > 0)
        path.cubicTo(l, t + reach(tl) * handle, l + reach(tl) * handle, t, l + reach(tl), t);
    path.closeSubpath();
    return path;
}

QPainterPath continuousRect(const QRectF& rect, double radius)
{
    return continuousRect(rect, radius, radius, radius, radius);
}

QPainterPath circle(const QRectF& rect)
{
    QPainterPath path;
    if (drawable(rect))
        path.addEllipse(rect);
    return path;
}

QPainterPath PaperPolygon::path(const QRectF& rect) const
{
    if (!drawable(rect) || !drawable(box))
        return {};
    // A 100 by 50 box on a 200 by 200 rectangle doubles x and quadruples y; a radius of 5 becomes
    // 10 and the corner stays circular.
    const double sx = rect.width() / box.width();
    const double sy = rect.height() / box.height();
    std::vector<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF& p : points)
        mapped.emplace_back(rect.left() + sx * (p.x() - box.left()), rect.top() + sy * (p.y() - box.top()));
    std::vector<double> scaled;
    scaled.reserve(radii.size());
    for (const double r : radii)
        scaled.push_back(sx * r);
    return polygon(mapped, scaled);
}

QPainterPath CardShape::path(const QRectF& rect) const
{
    if (!drawable(rect))
        return {};
    const double r = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    const double t = std::isfinite(tail) ? tail : 0.0;
    const double f = std::isfinite(fold) ? fold : 0.0;
    // The tail's length comes out of the height, but the body keeps at least 1 point.
    const QRectF body(rect.left(), rect.top(), rect.width(), std::max(rect.height() - t, 1.0));
    const double h = body.height();
    QPainterPath shape = continuousRect(body, std::min(r, h * 0.5));
    if (t > 0.5) {
        // The second point sits 1 point above the body's lower edge so that the outlines overlap
        // and join. Only the tip is rounded, by 1.2 for a tail of 10 and by 3 from 25 on.
        const QPainterPath tailPath =
            polygon({QPointF(body.left() + 0.2 * h, body.bottom() - r), QPointF(body.left() + 0.48 * h, body.bottom() - 1),
                     QPointF(body.left() + 0.15 * h, rect.bottom())},
                    {0, 0, std::min(t * 0.12, 3.0)});
        shape = shape.united(tailPath);
    }
    if (f > 0.5) {
        QPainterPath corner;
        // The triangle's corners lie 1 point outside the card, yet its long side crosses the top
        // and right edges exactly the fold's length from the corner: a fold of 12 removes 12 along
        // each.
        corner.moveTo(rect.right() - f - 1, rect.top() - 1);
        corner.lineTo(rect.right() + 1, rect.top() - 1);
        corner.lineTo(rect.right() + 1, rect.top() + f + 1);
        corner.closeSubpath();
        shape = shape.subtracted(corner);
    }
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

QPainterPath FoldFlap::path(const QRectF& rect) const
{
    if (!drawable(rect))
        return {};
    // On a square as large as the fold, in the card's top right corner, the long side lies along
    // the cut CardShape makes.
    return polygon({rect.topLeft(), rect.bottomLeft(), rect.bottomRight()}, {0, radius, 0});
}

QPainterPath ArrowShape::path(const QRectF& rect) const
{
    if (!drawable(rect))
        return {};
    // In 100 by 40 with head 0.4 and shaft 0.5, the head begins at x 60 and the shaft runs from y
    // 10 to 30.
    const double hx = rect.right() - head * rect.width();
    const double s = shaft * rect.height() * 0.5;
    const double midY = rect.center().y();
    // The two half radii belong to the inner corners where shaft and head meet.
    return polygon({QPointF(rect.left(), midY - s), QPointF(hx, midY - s), QPointF(hx, rect.top()),
                    QPointF(rect.right(), midY), QPointF(hx, rect.bottom()), QPointF(hx, midY + s),
                    QPointF(rect.left(), midY + s)},
                   {corner, corner * 0.5, corner, corner, corner, corner * 0.5, corner});
}

QPainterPath ShackleShape::path(const QRectF& rect) const
{
    if (!drawable(rect))
        return {};
    const double w = rect.width();
    const double big = w * 0.5;
    // A width of 50 and thickness 0.2 give a bar of 10, an outer radius of 25 and an inner one of
    // 15 about the same centre. At half the width the inner radius reaches 0.
    const double bar = std::clamp(thickness * w, 0.0, big);
    const double small = big - bar;
    const double legEnd = rect.top() + rightLeg * rect.height();
    const double l = rect.left(), t = rect.top(), r = rect.right(), midX = rect.center().x();
    QPainterPath path;
    path.moveTo(l, rect.bottom());
    path.lineTo(l, t + big);
    // The outer edge runs left to right and the inner edge comes back. The first arc of each pair
    // ends at the middle of the arch, where the second begins.
    tangentArc(path, QPointF(l, t), QPointF(midX, t), big);
    tangentArc(path, QPointF(r, t), QPointF(r, t + big), big);
    path.lineTo(r, legEnd);
    path.lineTo(r - bar, legEnd);
    path.lineTo(r - bar, t + big);
    tangentArc(path, QPointF(r - bar, t + bar), QPointF(midX, t + bar), small);
    tangentArc(path, QPointF(l + bar, t + bar), QPointF(l + bar, t + big), small);
    path.lineTo(l + bar, rect.bottom());
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath KeyholeShape::path(const QRectF& rect) const
{
    if (!drawable(rect))
        return {};
    const double w = rect.width();
    const double sw = stem * w;
    QPainterPath head;
    head.addEllipse(QRectF(rect.left(), rect.top(), w, w));
    // The stem starts at the circle's centre so that the two overlap: 20 by 36 with stem 0.5 gives
    // a circle 20 across and a stem 10 wide from y 10 to 36. The circle follows the width alone,
    // so it stays inside only if the height is no smaller.
    const QRectF stemRect(rect.center().x() - sw * 0.5, rect.top() + w * 0.5, sw, rect.height() - w * 0.5);
    QPainterPath shape = head.united(continuousRect(stemRect, sw * 0.08));
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

QPainterPath DropShape::path(const QRectF& rect) const
{
    QPainterPath path;
    if (!drawable(rect))
        return path;
    const double w = rect.width();
    const double h = rect.height();
    const double q = w / 2;
    const double c = rect.bottom() - q;
    const double midX = rect.center().x();
    path.moveTo(midX, rect.top());
    // The last handle stands straight above the point where the arc starts, so the side runs into
    // the half circle without a kink. In 40 by 60 that point is 40 below the tip.
    path.cubicTo(midX + 0.12 * w, rect.top() + 0.22 * h, rect.right(), c - 0.9 * q, rect.right(), c);
    // From angle 0 round through the bottom to angle π (clockwise on screen).
    path.arcTo(QRectF(midX - q, c - q, 2 * q, 2 * q), 0, -180);
    path.cubicTo(rect.left(), c - 0.9 * q, midX - 0.12 * w, rect.top() + 0.22 * h, midX, rect.top());
    path.closeSubpath();
    return path;
}

}  // namespace ostrel::PaperShapes
