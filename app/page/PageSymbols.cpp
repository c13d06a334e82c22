/*
 * Paints small symbols by name, scaled to whatever rectangle the caller gives. A shared table maps
 * names to drawing functions; paint() looks there first and passes other names on to the style
 * kit's Symbols. A drawing from the table goes into a temporary transparent image and is then
 * placed on the caller's painter, because several of them erase pixels to form their marks.
 * Coordinates are mostly fractions of the rectangle, so one drawing serves all sizes.
 */
#include "app/page/PageSymbols.h"

#include "app/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace ostrel::PageSymbols {

namespace {

using Drawing = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Round caps reach half the pen's width beyond a line's end points, so the drawings keep their
// points inset by more than that to stay inside the rectangle.
QPen stroke(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A filled disc with a mark cut out of it in the background's place (drawn clear).
void disc(QPainter& painter, const QRectF& r, const QColor& color, const std::function<void(QPainter&)>& mark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The half-pixel inset leaves room for the antialiased rim inside the image.
    painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Clear mode erases wherever the mark is painted, whatever its colour. It would erase the
    // caller's own background too if this ran directly on the caller's painter.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    mark(painter);
    // Without this, whatever is drawn next with the same painter would erase instead of paint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The outline runs clockwise from the top centre: right shoulder, bottom point, left shoulder. The
// left side mirrors the right about the middle (0.92 against 0.08, 0.75 against 0.25), so change
// both together; closing the path adds the last edge back to the top.
QPainterPath shield(const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    path.moveTo(r.left() + w * 0.5, r.top());
    path.lineTo(r.left() + w * 0.92, r.top() + h * 0.16);
    path.cubicTo(r.left() + w * 0.92, r.top() + h * 0.62, r.left() + w * 0.75, r.top() + h * 0.85, r.left() + w * 0.5,
                 r.bottom());
    path.cubicTo(r.left() + w * 0.25, r.top() + h * 0.85, r.left() + w * 0.08, r.top() + h * 0.62, r.left() + w * 0.08,
                 r.top() + h * 0.16);
    path.closeSubpath();
    return path;
}

// Black serves only as a mask here, since the callers paint this in Clear mode. The pen and brush
// are left changed.
void check(QPainter& painter, const QRectF& r, double width)
{
    painter.setPen(stroke(Qt::black, width));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.67);
    path.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.36);
    painter.drawPath(path);
}

// The dot is 1.2 times as wide as the stem. In a 100-unit square with width 12, the stem's round
// cap ends at 62 and the dot starts at 64.8, so a thicker pen soon closes the gap between them.
void exclamation(QPainter& painter, const QRectF& r, double width)
{
    painter.setPen(stroke(Qt::black, width));
    painter.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.27), QPointF(r.center().x(), r.top() + r.height() * 0.56));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.72), width * 0.6, width * 0.6);
}

// The table is built on the first call and shared from then on by known() and paint(), so a new
// entry reaches both. A name listed here takes precedence over the same name in Symbols.
const std::map<QString, Drawing>& drawings()
{
    static const std::map<QString, Drawing> table{
        {QStringLiteral("checkmark.circle.fill"),
         [](QPainter& p, const QRectF& r, const QColor& c) { disc(p, r, c, [&](QPainter& q) { check(q, r, r.width() * 0.12); }); }},
        {QStringLiteral("exclamationmark.circle.fill"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             disc(p, r, c, [&](QPainter& q) { exclamation(q, r, r.width() * 0.12); });
         }},
        {QStringLiteral("exclamationmark.circle"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.09));
             p.setBrush(Qt::NoBrush);
             // The pen straddles the ellipse: with a 6% inset and a 9% pen, the ring's outer edge
             // lies 1.5% inside the rectangle.
             p.drawEllipse(r.adjusted(r.width() * 0.06, r.width() * 0.06, -r.width() * 0.06, -r.width() * 0.06));
             p.setPen(stroke(c, r.width() * 0.1));
             p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.27),
                        QPointF(r.center().x(), r.top() + r.height() * 0.56));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.72), r.width() * 0.06, r.width() * 0.06);
         }},
        {QStringLiteral("exclamationmark.shield.fill"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.fillPath(shield(r), c);
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             exclamation(p, r, r.width() * 0.12);
             // The mode is put back by hand here because the shield does not go through disc().
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
         }},
        {QStringLiteral("checkmark.shield.fill"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.fillPath(shield(r), c);
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             check(p, r, r.width() * 0.12);
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
         }},
        {QStringLiteral("chevron.up"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.16));
             // Y grows downwards, so the tip at 0.3 stands above the two ends at 0.68.
             p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.68),
                                       QPointF(r.center().x(), r.top() + r.height() * 0.3),
                                       QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.68)}));
         }},
        {QStringLiteral("chevron.down"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.16));
             p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.32),
                                       QPointF(r.center().x(), r.top() + r.height() * 0.7),
                                       QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.32)}));
         }},
        // The find bar's: its stepper, clear button and Settings shortcuts.
        {QStringLiteral("chevron.left"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.16));
             p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.66, r.top() + r.height() * 0.15),
                                       QPointF(r.left() + r.width() * 0.3, r.center().y()),
                                       QPointF(r.left() + r.width() * 0.66, r.bottom() - r.height() * 0.15)}));
         }},
        {QStringLiteral("chevron.right"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.16));
             p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.34, r.top() + r.height() * 0.15),
                                       QPointF(r.left() + r.width() * 0.7, r.center().y()),
                                       QPointF(r.left() + r.width() * 0.34, r.bottom() - r.height() * 0.15)}));
         }},
        {QStringLiteral("xmark.circle.fill"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             disc(p, r, c, [&](QPainter& q) {
                 q.setPen(stroke(Qt::black, r.width() * 0.11));
                 // Insets of 33% leave the cross the middle 34% of the disc, well clear of its
                 // rim.
                 const QRectF in = r.adjusted(r.width() * 0.33, r.height() * 0.33, -r.width() * 0.33, -r.height() * 0.33);
                 q.drawLine(in.topLeft(), in.bottomRight());
                 q.drawLine(in.topRight(), in.bottomLeft());
             });
         }},
        {QStringLiteral("text.bubble"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             const double w = r.width();
             const double h = r.height();
             const QRectF bubble(r.left() + w * 0.06, r.top() + h * 0.1, w * 0.88, h * 0.64);
             QPainterPath outline;
             outline.addRoundedRect(bubble, w * 0.16, w * 0.16);
             QPainterPath tail;
             // The tail starts one unit above the bubble's lower edge so that the two shapes
             // overlap. Their union is then a single outline, with no line across the tail's
             // mouth.
             tail.moveTo(r.left() + w * 0.24, bubble.bottom() - 1);
             tail.lineTo(r.left() + w * 0.2, r.bottom() - h * 0.06);
             tail.lineTo(r.left() + w * 0.46, bubble.bottom() - 1);
             p.setPen(stroke(c, w * 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawPath(outline.united(tail));
             p.drawLine(QPointF(bubble.left() + w * 0.18, bubble.top() + h * 0.22),
                        QPointF(bubble.right() - w * 0.18, bubble.top() + h * 0.22));
             // The second line stops earlier than the first, like the short last line of a
             // paragraph.
             p.drawLine(QPointF(bubble.left() + w * 0.18, bubble.top() + h * 0.42),
                        QPointF(bubble.right() - w * 0.34, bubble.top() + h * 0.42));
         }},
        {QStringLiteral("lock.shield"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             const double w = r.width();
             p.setPen(stroke(c, w * 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawPath(shield(r.adjusted(w * 0.04, w * 0.02, -w * 0.04, -w * 0.02)));
             const QRectF body(r.center().x() - w * 0.17, r.top() + r.height() * 0.44, w * 0.34, r.height() * 0.24);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(body, w * 0.04, w * 0.04);
             p.setPen(stroke(c, w * 0.07));
             p.setBrush(Qt::NoBrush);
             // Arc angles count in sixteenths of a degree, anticlockwise from three o'clock, so
             // this is the upper half of the ellipse. Its middle lies 1% of the height above the
             // lock's body, which puts the shackle's ends right at the body's top edge.
             p.drawArc(QRectF(body.left() + w * 0.06, body.top() - r.height() * 0.14, body.width() - w * 0.12,
                              r.height() * 0.26),
                       0, 180 * 16);
         }},
        {QStringLiteral("xmark"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.16));
             const QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
             p.drawLine(in.topLeft(), in.bottomRight());
             p.drawLine(in.topRight(), in.bottomLeft());
         }},
        {QStringLiteral("arrow.clockwise"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             const QRectF ring = r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15);
             p.setPen(stroke(c, r.width() * 0.1));
             p.setBrush(Qt::NoBrush);
             // The arc starts at 60 degrees and sweeps 290 anticlockwise to 350, leaving a
             // 70-degree gap at the right for the arrowhead.
             p.drawArc(ring, 60 * 16, 290 * 16);
             const double angle = 60.0 * M_PI / 180.0;
             // This is the arc's starting point, so the 60 here must match the 60 above. The sine
             // is subtracted because y grows downwards: in a 100-unit square the point is about
             // (67.5, 19.7).
             const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(angle),
                               ring.center().y() - ring.height() / 2 * std::sin(angle));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             const double s = r.width() * 0.2;
             p.drawPolygon(QPolygonF({tip + QPointF(s, -s * 0.2), tip + QPointF(-s * 0.9, -s * 0.9), tip + QPointF(-s * 0.2, s)}));
         }},
        {QStringLiteral("hourglass"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             const QRectF in = r.adjusted(r.width() * 0.22, r.height() * 0.1, -r.width() * 0.22, -r.height() * 0.1);
             p.setPen(stroke(c, r.width() * 0.09));
             p.setBrush(Qt::NoBrush);
             // The centre is listed twice, once on the way down and once on the way back, which
             // makes two triangles that meet at the waist.
             p.drawPolygon(QPolygonF({in.topLeft(), in.topRight(), QPointF(in.center().x(), in.center().y()), in.bottomRight(),
                                      in.bottomLeft(), QPointF(in.center().x(), in.center().y())}));
         }},
        {QStringLiteral("text.cursor"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             p.setPen(stroke(c, r.width() * 0.1));
             const double x = r.center().x();
             p.drawLine(QPointF(x, r.top() + r.height() * 0.15), QPointF(x, r.bottom() - r.height() * 0.15));
             // The bars sit at 12% and 88% while the stem ends at 15% and 85%; the 10% pen makes
             // them overlap, so no gap shows.
             p.drawLine(QPointF(x - r.width() * 0.18, r.top() + r.height() * 0.12), QPointF(x + r.width() * 0.18, r.top() + r.height() * 0.12));
             p.drawLine(QPointF(x - r.width() * 0.18, r.bottom() - r.height() * 0.12),
                        QPointF(x + r.width() * 0.18, r.bottom() - r.height() * 0.12));
         }},
        {QStringLiteral("calendar.badge.exclamationmark"),
         [](QPainter& p, const QRectF& r, const QColor& c) {
             // The calendar takes the upper left 80% and the badge the lower right 42%, so they
             // overlap between 58% and 80%. The calendar has to be painted first for the disc to
             // cover it.
             Symbols::paint(p, r.adjusted(0, 0, -r.width() * 0.2, -r.height() * 0.2), QStringLiteral("calendar"), c);
             const QRectF badge(r.right() - r.width() * 0.42, r.bottom() - r.height() * 0.42, r.width() * 0.42, r.height() * 0.42);
             // Both layers share one image, so the mark is cut through the calendar as well and
             // shows the background, not calendar lines.
             disc(p, badge, c, [&](QPainter& q) { exclamation(q, badge, badge.width() * 0.16); });
         }},
    };
    return table;
}

}  // namespace

bool known(const QString& name)
{
    // This checks the same two sources that paint() draws from; a source added to one belongs in
    // the other.
    return drawings().count(name) > 0 || Symbols::entry(name).has_value();
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const auto found = drawings().find(name);
    if (found == drawings().end()) {
        // Symbols paints straight onto the caller's painter, without the temporary image.
        Symbols::paint(painter, rect, name, color);
        return;
    }
    // Drawn into an image of its own so that the marks cut out of a disc stay clear.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // The size is in device pixels, rounded up: 16 units at a ratio of 1.5 give 24 pixels. The
    // minimum of 1 keeps an empty rectangle from producing a null image, which a painter cannot
    // open.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(rect.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(rect.height() * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is drawn.
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is read below.
        QPainter local(&image);
        local.setRenderHint(QPainter::Antialiasing);
        // The drawing sees a rectangle at the origin measured in device pixels, so fixed offsets
        // such as 0.5 or 1 mean device pixels, not the caller's units.
        found->second(local, QRectF(QPointF(0, 0), QSizeF(pixels)), color);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into the rectangle scales the pixels back to the caller's units, 24 pixels into 16
    // units in the example above. The smooth transform softens any resampling left by the
    // rounding.
    painter.drawImage(rect, image);
    painter.restore();
}

}  // namespace ostrel::PageSymbols
