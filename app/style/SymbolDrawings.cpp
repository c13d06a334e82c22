/*
 * Draws symbols with plain QPainter strokes and fills, placed by fractions of the rectangle given,
 * so that one description serves every size. The helpers at the top hold the shared shapes; the
 * public functions combine them, and the table in Symbols.cpp points to them by name. Filled
 * symbols get their marks by erasing with the Clear mode, which works because Symbols.cpp hands
 * over a painter on a transparent image of its own. Pen and brush are left as last set, so each
 * drawing sets what it needs before it draws.
 */
#include "app/style/SymbolDrawings.h"

#include "app/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace ostrel::SymbolDrawings {

namespace {

QPen stroke(const QColor& color, double width)
{
    // Round caps reach half the width beyond each end point, so lines drawn with this pen come out
    // longer than their coordinates say.
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A filled disc with a mark cut out of it in the background's place (drawn clear).
void disc(QPainter& painter, const QRectF& r, const QColor& color, const std::function<void(QPainter&)>& mark)
{
    // No pen, or the disc would grow by half the width of whatever stroke was set before.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Clear erases every pixel the mark covers, down to full transparency, whatever lies there:
    // the disc and anything drawn under it. The mark's own colour has no effect, only its shape.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    mark(painter);
    // Back to normal drawing, or whatever the caller paints next would erase too.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPainterPath shield(const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    // Starts at the top point and goes clockwise: right shoulder, curve to the bottom point, then
    // the mirrored curve up to the left shoulder. Closing the path draws the last edge back to the
    // top.
    path.moveTo(r.left() + w * 0.5, r.top());
    path.lineTo(r.left() + w * 0.92, r.top() + h * 0.16);
    path.cubicTo(r.left() + w * 0.92, r.top() + h * 0.62, r.left() + w * 0.75, r.top() + h * 0.85, r.left() + w * 0.5,
                 r.bottom());
    path.cubicTo(r.left() + w * 0.25, r.top() + h * 0.85, r.left() + w * 0.08, r.top() + h * 0.62, r.left() + w * 0.08,
                 r.top() + h * 0.16);
    path.closeSubpath();
    return path;
}

void check(QPainter& painter, const QRectF& r, double width)
{
    // Black only stands for full coverage: the callers here run this under the Clear mode, so it
    // cuts rather than paints. The same goes for exclamation().
    painter.setPen(stroke(Qt::black, width));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.67);
    path.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.36);
    painter.drawPath(path);
}

void exclamation(QPainter& painter, const QRectF& r, double width)
{
    painter.setPen(stroke(Qt::black, width));
    painter.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.27), QPointF(r.center().x(), r.top() + r.height() * 0.56));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The dot is 1.2 times as wide as the bar above it, so it follows the stroke when the width
    // changes.
    painter.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.72), width * 0.6, width * 0.6);
}

// A page with its top-right corner folded, outlined.
QPainterPath page(const QRectF& r)
{
    const double w = r.width();
    const double h = r.height();
    // On a 100 × 100 square the sheet spans 18 to 82 across and 6 to 94 down. The fold is 20, so
    // the corner is cut from (62, 6) to (82, 26).
    const QRectF sheet(r.left() + w * 0.18, r.top() + h * 0.06, w * 0.64, h * 0.88);
    const double fold = w * 0.2;
    QPainterPath path;
    path.moveTo(sheet.topLeft());
    path.lineTo(sheet.right() - fold, sheet.top());
    path.lineTo(sheet.right(), sheet.top() + fold);
    path.lineTo(sheet.bottomRight());
    path.lineTo(sheet.bottomLeft());
    path.closeSubpath();
    // The flap is a second, open part of the path, its corner at (62, 26) in the same example. It
    // is meant to be stroked with no brush; a fill would cover the page.
    path.moveTo(sheet.right() - fold, sheet.top());
    path.lineTo(sheet.right() - fold, sheet.top() + fold);
    path.lineTo(sheet.right(), sheet.top() + fold);
    return path;
}

// Lines of text across a page, from `top`, `count` of them, the last one shorter.
void textLines(QPainter& p, const QRectF& r, double left, double right, double top, int count, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.07));
    for (int i = 0; i < count; ++i) {
        // The line step comes from the height of `r`, the whole symbol, and not from the page or
        // card the text sits on. A caller must check that `count` lines fit.
        const double y = top + i * r.height() * 0.13;
        // With left 30 and right 70 the last line ends at 54. A single line counts as the last one
        // and is short too.
        const double end = i == count - 1 ? left + (right - left) * 0.6 : right;
        p.drawLine(QPointF(left, y), QPointF(end, y));
    }
}

// A person's head and shoulders in a square.
// The outline of a card with rounded corners, in a stroke of `width`.
void cardOutline(QPainter& p, const QRectF& card, double radius, const QColor& c, double width)
{
    p.setPen(stroke(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, radius, radius);
}

// A filled head and shoulders. Both directions are scaled by the width, so the rectangle must be
// square. On a side of 100 the head spans 14 to 54 down and the shoulders' curve peaks at about
// 68.5, which keeps a gap between the two.
void bust(QPainter& p, const QRectF& square, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double s = square.width();
    p.drawEllipse(QPointF(square.center().x(), square.top() + s * 0.34), s * 0.2, s * 0.2);
    QPainterPath shoulders;
    shoulders.moveTo(square.left() + s * 0.1, square.bottom());
    shoulders.cubicTo(square.left() + s * 0.1, square.top() + s * 0.58, square.right() - s * 0.1, square.top() + s * 0.58,
                      square.right() - s * 0.1, square.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

}  // namespace

void checkmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c)
{
    // The mark is measured on the full rectangle, not on the slightly smaller disc. Capturing by
    // reference is fine here, because disc() calls the mark before it returns.
    disc(p, r, c, [&](QPainter& q) { check(q, r, r.width() * 0.12); });
}

void exclamationmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c)
{
    disc(p, r, c, [&](QPainter& q) { exclamation(q, r, r.width() * 0.12); });
}

// An open ring has no fill to cut from, so the mark is painted in the colour itself. The bar and
// dot repeat the positions used in exclamation(), with a thinner stroke; change both to keep the
// two symbols alike.
void exclamationmarkCircle(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.09));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.06, r.width() * 0.06, -r.width() * 0.06, -r.width() * 0.06));
    p.setPen(stroke(c, r.width() * 0.1));
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.27),
               QPointF(r.center().x(), r.top() + r.height() * 0.56));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.72), r.width() * 0.06, r.width() * 0.06);
}

void exclamationmarkShieldFill(QPainter& p, const QRectF& r, const QColor& c)
{
    // The shield has to be there before the mark is cleared out of it. fillPath ignores the
    // painter's pen and brush, so neither needs setting for it.
    p.fillPath(shield(r), c);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    exclamation(p, r, r.width() * 0.12);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void checkmarkShieldFill(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(shield(r), c);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    check(p, r, r.width() * 0.12);
    // As in disc(), normal drawing must come back before the painter is used again.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void chevronUp(QPainter& p, const QRectF& r, const QColor& c)
{
    // A polyline is never filled, so the chevrons need no brush setting. The round caps reach 0.08
    // beyond the ends at 0.15, which leaves them 0.07 inside the rectangle.
    p.setPen(stroke(c, r.width() * 0.16));
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.68),
                              QPointF(r.center().x(), r.top() + r.height() * 0.3),
                              QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.68)}));
}

void chevronDown(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.16));
    // chevronUp turned upside down: its heights 0.68 and 0.3 become 0.32 and 0.7. Keep the pair in
    // step.
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.32),
                              QPointF(r.center().x(), r.top() + r.height() * 0.7),
                              QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.32)}));
}

void chevronLeft(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.16));
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.66, r.top() + r.height() * 0.15),
                              QPointF(r.left() + r.width() * 0.3, r.center().y()),
                              QPointF(r.left() + r.width() * 0.66, r.bottom() - r.height() * 0.15)}));
}

void chevronRight(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.16));
    // The mirror image of chevronLeft: 0.66 and 0.3 across become 0.34 and 0.7.
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.34, r.top() + r.height() * 0.15),
                              QPointF(r.left() + r.width() * 0.7, r.center().y()),
                              QPointF(r.left() + r.width() * 0.34, r.bottom() - r.height() * 0.15)}));
}

void xmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c)
{
    disc(p, r, c, [&](QPainter& q) {
        q.setPen(stroke(Qt::black, r.width() * 0.11));
        // The cross takes the middle third, from 0.33 to 0.67 each way, so that its corners stay
        // well within the round disc.
        const QRectF in = r.adjusted(r.width() * 0.33, r.height() * 0.33, -r.width() * 0.33, -r.height() * 0.33);
        q.drawLine(in.topLeft(), in.bottomRight());
        q.drawLine(in.topRight(), in.bottomLeft());
    });
}

void textBubble(QPainter& p, const QRectF& r, const QColor& c)
{
    const double w = r.width();
    const double h = r.height();
    const QRectF bubble(r.left() + w * 0.06, r.top() + h * 0.1, w * 0.88, h * 0.64);
    QPainterPath outline;
    outline.addRoundedRect(bubble, w * 0.16, w * 0.16);
    QPainterPath tail;
    // The tail's base starts 1 unit above the bubble's bottom edge so that the two shapes overlap.
    // On a side of 20 the bubble ends at 14.8, the base lies at 13.8 and the tip at 18.8.
    tail.moveTo(r.left() + w * 0.24, bubble.bottom() - 1);
    tail.lineTo(r.left() + w * 0.2, r.bottom() - h * 0.06);
    tail.lineTo(r.left() + w * 0.46, bubble.bottom() - 1);
    p.setPen(stroke(c, w * 0.08));
    p.setBrush(Qt::NoBrush);
    // United into one shape before stroking; drawn apart, the bubble's bottom edge would run
    // across the mouth of the tail.
    p.drawPath(outline.united(tail));
    p.drawLine(QPointF(bubble.left() + w * 0.18, bubble.top() + h * 0.22),
               QPointF(bubble.right() - w * 0.18, bubble.top() + h * 0.22));
    // The second line stops at 0.60 of the width where the first reaches 0.76, like the end of a
    // paragraph.
    p.drawLine(QPointF(bubble.left() + w * 0.18, bubble.top() + h * 0.42),
               QPointF(bubble.right() - w * 0.34, bubble.top() + h * 0.42));
}

void lockShield(QPainter& p, const QRectF& r, const QColor& c)
{
    const double w = r.width();
    p.setPen(stroke(c, w * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield(r.adjusted(w * 0.04, w * 0.02, -w * 0.04, -w * 0.02)));
    // The lock's body spans 0.44 to 0.68 of the height. The shackle below is placed from it, so
    // the two move together.
    const QRectF body(r.center().x() - w * 0.17, r.top() + r.height() * 0.44, w * 0.34, r.height() * 0.24);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(body, w * 0.04, w * 0.04);
    p.setPen(stroke(c, w * 0.07));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse. Its ends lie at 0.43 of the height, just above the body, and
    // the round caps carry the stroke into it.
    p.drawArc(QRectF(body.left() + w * 0.06, body.top() - r.height() * 0.14, body.width() - w * 0.12,
                     r.height() * 0.26),
              0, 180 * 16);
}

void xmark(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.16));
    // A wider cross than in xmarkCircleFill, from 0.2 to 0.8, as no disc has to hold it.
    const QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

void arrowClockwise(QPainter& p, const QRectF& r, const QColor& c)
{
    const QRectF ring = r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15);
    p.setPen(stroke(c, r.width() * 0.1));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 60° and runs 290° anticlockwise to 350°, leaving a gap of 70° at the
    // right.
    p.drawArc(ring, 60 * 16, 290 * 16);
    // The same 60° in radians, to find the arc's starting point for the head. Change it together
    // with the arc above, or the head leaves the ring.
    const double angle = 60.0 * M_PI / 180.0;
    // Subtracted for y because Qt's y grows downwards while the angle grows upwards. On a side of
    // 20 the ring has radius 7 about (10, 10), so the point is about (13.5, 3.9).
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(angle),
                      ring.center().y() - ring.height() / 2 * std::sin(angle));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double s = r.width() * 0.2;
    p.drawPolygon(QPolygonF({tip + QPointF(s, -s * 0.2), tip + QPointF(-s * 0.9, -s * 0.9), tip + QPointF(-s * 0.2, s)}));
}

void hourglass(QPainter& p, const QRectF& r, const QColor& c)
{
    const QRectF in = r.adjusted(r.width() * 0.22, r.height() * 0.1, -r.width() * 0.22, -r.height() * 0.1);
    p.setPen(stroke(c, r.width() * 0.09));
    p.setBrush(Qt::NoBrush);
    // One closed outline of two triangles. The centre is listed twice, once on the way down and
    // once on the way back up, and the order of the points makes the sides cross there.
    p.drawPolygon(QPolygonF({in.topLeft(), in.topRight(), QPointF(in.center().x(), in.center().y()), in.bottomRight(),
                             in.bottomLeft(), QPointF(in.center().x(), in.center().y())}));
}

void textCursor(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(stroke(c, r.width() * 0.1));
    // An I-beam: the stem runs from 0.15 to 0.85 of the height, and the bars at 0.12 and 0.88 are
    // close enough for the strokes to join.
    const double x = r.center().x();
    p.drawLine(QPointF(x, r.top() + r.height() * 0.15), QPointF(x, r.bottom() - r.height() * 0.15));
    p.drawLine(QPointF(x - r.width() * 0.18, r.top() + r.height() * 0.12), QPointF(x + r.width() * 0.18, r.top() + r.height() * 0.12));
    p.drawLine(QPointF(x - r.width() * 0.18, r.bottom() - r.height() * 0.12),
               QPointF(x + r.width() * 0.18, r.bottom() - r.height() * 0.12));
}

void calendarBadgeExclamationmark(QPainter& p, const QRectF& r, const QColor& c)
{
    // Goes back through the symbol table for the calendar, so this drawing depends on the icon
    // theme. Symbols::paint calls drawings only while it does not hold the lock on its kept
    // images, which lets this inner call take that lock.
    Symbols::paint(p, r.adjusted(0, 0, -r.width() * 0.2, -r.height() * 0.2), QStringLiteral("calendar"), c);
    // On a side of 100 the calendar fills 0 to 80 and the badge 58 to 100, so they overlap. The
    // badge must come second: its disc covers the calendar's corner, and its mark is cut through
    // both.
    const QRectF badge(r.right() - r.width() * 0.42, r.bottom() - r.height() * 0.42, r.width() * 0.42, r.height() * 0.42);
    disc(p, badge, c, [&](QPainter& q) { exclamation(q, badge, badge.width() * 0.16); });
}

void personTextRectangle(QPainter& p, const QRectF& r, const QColor& c)
{
    // A card: a person on the left, lines of text on the right.
    const double w = r.width();
    const QRectF card(r.left() + w * 0.05, r.top() + r.height() * 0.2, w * 0.9, r.height() * 0.6);
    cardOutline(p, card, w * 0.08, c, w * 0.07);
    // Sized from the card's height so that the bust stays inside it: on a side of 100 the card is
    // 60 high and the bust 37.2, from 15 to 52.2 across. The text starts at 55, clear of it.
    const double side = card.height() * 0.62;
    bust(p, QRectF(card.left() + w * 0.1, card.center().y() - side / 2, side, side), c);
    textLines(p, r, card.left() + w * 0.5, card.right() - w * 0.1, card.top() + card.height() * 0.32, 3, c);
}

void personCropRectangle(QPainter& p, const QRectF& r, const QColor& c)
{
    // A portrait frame: a person filling an upright card.
    const double w = r.width();
    const QRectF card(r.left() + w * 0.14, r.top() + r.height() * 0.08, w * 0.72, r.height() * 0.84);
    cardOutline(p, card, w * 0.1, c, w * 0.07);
    const double side = card.width() * 0.78;
    p.save();
    // Keeps the bust off the frame's stroke. On a side of 100 the shoulders reach down to 88 and
    // are cut at 87. The save and restore around it bring back the caller's clip, which
    // setClipRect replaces.
    p.setClipRect(card.adjusted(w * 0.05, w * 0.05, -w * 0.05, -w * 0.05));
    bust(p, QRectF(card.center().x() - side / 2, card.bottom() - side - w * 0.04, side, side), c);
    p.restore();
}

void bitcoinsignCircle(QPainter& p, const QRectF& r, const QColor& c)
{
    // A coin ring with a B crossed by two short strokes above and below.
    const double w = r.width();
    p.setPen(stroke(c, w * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
    const double left = r.left() + w * 0.38;
    const double top = r.top() + r.height() * 0.3;
    const double middle = r.center().y();
    const double bottom = r.bottom() - r.height() * 0.3;
    QPainterPath b;
    b.moveTo(left, top);
    b.lineTo(left, bottom);
    b.moveTo(left, top);
    b.lineTo(left + w * 0.14, top);
    // The upper bowl. The curve gets only part of the way to its control points: it bulges to
    // about 0.24 of the width from the stem, the lower bowl to 0.26.
    b.cubicTo(left + w * 0.27, top, left + w * 0.27, middle, left + w * 0.14, middle);
    b.lineTo(left, middle);
    b.moveTo(left + w * 0.14, middle);
    b.cubicTo(left + w * 0.3, middle, left + w * 0.3, bottom, left + w * 0.14, bottom);
    b.lineTo(left, bottom);
    p.drawPath(b);
    // Two short strokes at the top and two at the bottom, both pairs standing over the straight
    // part of the B, before the bowls curve away.
    for (const double x : {left + w * 0.04, left + w * 0.13}) {
        p.drawLine(QPointF(x, top - r.height() * 0.08), QPointF(x, top));
        p.drawLine(QPointF(x, bottom), QPointF(x, bottom + r.height() * 0.08));
    }
}

void buildingColumns(QPainter& p, const QRectF& r, const QColor& c)
{
    // A bank's front: a pediment, four columns, a base.
    const double w = r.width();
    const double h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top() + h * 0.06), QPointF(r.right() - w * 0.06, r.top() + h * 0.32),
                             QPointF(r.left() + w * 0.06, r.top() + h * 0.32)}));
    p.drawRect(QRectF(r.left() + w * 0.06, r.bottom() - h * 0.16, w * 0.88, h * 0.1));
    const double columnWidth = w * 0.1;
    for (int i = 0; i < 4; ++i) {
        // Columns 0.1 wide every 0.2: they start at 0.16, 0.36, 0.56 and 0.76 of the width. From
        // 0.38 to 0.78 of the height they leave a gap of 0.06 to the pediment and to the base.
        const double x = r.left() + w * 0.16 + i * w * 0.2;
        p.drawRect(QRectF(x, r.top() + h * 0.38, columnWidth, h * 0.4));
    }
}

void docPlaintext(QPainter& p, const QRectF& r, const QColor& c)
{
    // A page of plain lines.
    p.setPen(stroke(c, r.width() * 0.07));
    // The page's path is drawn with the current brush, so it must be empty or the sheet would be
    // filled and hide its lines.
    p.setBrush(Qt::NoBrush);
    p.drawPath(page(r));
    // Four lines at 0.42, 0.55, 0.68 and 0.81 of the height; the sheet ends at 0.94, so a fifth
    // would touch its bottom edge.
    textLines(p, r, r.left() + r.width() * 0.3, r.right() - r.width() * 0.3, r.top() + r.height() * 0.42, 4, c);
}

void docRichtext(QPainter& p, const QRectF& r, const QColor& c)
{
    // A page with a picture over its lines.
    p.setPen(stroke(c, r.width() * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawPath(page(r));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.3, r.width() * 0.26, r.height() * 0.2));
    // The picture ends at 0.5 of the height, so the two lines at 0.64 and 0.77 stay below it.
    textLines(p, r, r.left() + r.width() * 0.3, r.right() - r.width() * 0.3, r.top() + r.height() * 0.64, 2, c);
}

void tablecellsFill(QPainter& p, const QRectF& r, const QColor& c)
{
    // A filled sheet with its cells cut out: a header row and a grid below.
    const double w = r.width();
    const QRectF sheet = r.adjusted(w * 0.08, w * 0.14, -w * 0.08, -w * 0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(sheet, w * 0.08, w * 0.08);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const double gap = w * 0.06;
    // The top 30% of the sheet stays solid as the header; cells are cut only below it.
    const double top = sheet.top() + sheet.height() * 0.3;
    // Three cells have four gaps around them, two rows have three. On a side of 100 the sheet is
    // 84 wide and the gap 6, so a cell is (84 − 24) / 3 = 20 wide, and the cells start at 14, 40
    // and 66.
    const double cellWidth = (sheet.width() - 4 * gap) / 3;
    const double cellHeight = (sheet.bottom() - top - 3 * gap) / 2;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(sheet.left() + gap + column * (cellWidth + gap), top + gap + row * (cellHeight + gap),
                              cellWidth, cellHeight));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void curlybraces(QPainter& p, const QRectF& r, const QColor& c)
{
    // { } with nothing between them.
    const double w = r.width();
    const double h = r.height();
    p.setPen(stroke(c, w * 0.08));
    p.setBrush(Qt::NoBrush);
    // One brace is described and mirrored about the centre: -1 gives the left one, 1 the right. On
    // a side of 100 the left brace has its ends at 30, its back at 16 and its tip at 8.
    for (const double side : {-1.0, 1.0}) {
        const double outer = r.center().x() + side * w * 0.34;
        const double inner = r.center().x() + side * w * 0.2;
        const double tip = r.center().x() + side * w * 0.42;
        QPainterPath brace;
        brace.moveTo(inner, r.top() + h * 0.12);
        brace.cubicTo(outer, r.top() + h * 0.12, outer, r.top() + h * 0.2, outer, r.top() + h * 0.32);
        brace.cubicTo(outer, r.top() + h * 0.44, outer, r.center().y(), tip, r.center().y());
        brace.cubicTo(outer, r.center().y(), outer, r.bottom() - h * 0.44, outer, r.bottom() - h * 0.32);
        brace.cubicTo(outer, r.bottom() - h * 0.2, outer, r.bottom() - h * 0.12, inner, r.bottom() - h * 0.12);
        p.drawPath(brace);
    }
}

void keyHorizontal(QPainter& p, const QRectF& r, const QColor& c)
{
    // A key lying on its side: the bow on the left, the blade with two teeth to the right.
    const double w = r.width();
    const double h = r.height();
    const double y = r.center().y();
    p.setPen(stroke(c, w * 0.08));
    p.setBrush(Qt::NoBrush);
    // The bow's right edge lies at 0.26 + 0.17 = 0.43 of the width, exactly where the blade
    // starts. Change these numbers together.
    p.drawEllipse(QPointF(r.left() + w * 0.26, y), w * 0.17, h * 0.17);
    p.drawLine(QPointF(r.left() + w * 0.43, y), QPointF(r.right() - w * 0.06, y));
    p.drawLine(QPointF(r.right() - w * 0.12, y), QPointF(r.right() - w * 0.12, y + h * 0.16));
    p.drawLine(QPointF(r.right() - w * 0.26, y), QPointF(r.right() - w * 0.26, y + h * 0.12));
}

}  // namespace ostrel::SymbolDrawings
