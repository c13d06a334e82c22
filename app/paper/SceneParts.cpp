/*
 * Turns plain numbers into paper pieces, each carrying a shape closure that outlines whatever
 * rectangle it is given and, where needed, a print closure that draws on the canvas. Lengths kept
 * inside a shape are multiplied by the unit beforehand, while rectangles handed to the canvas stay
 * in canvas units. The flight derives its whole look from one progress number, so its place,
 * outline and fold stay in step.
 */
#include "app/paper/SceneParts.h"

#include "app/paper/QuietTone.h"
#include "app/style/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

namespace SceneParts {

PaperPiece MessageCard::piece(double unit) const
{
    PaperPiece card;
    card.shape = [r = 17 * unit](const QRectF& rect) { return PaperShapes::continuousRect(rect, r); };
    card.tone = tone;
    card.lift = lift;
    card.angle = angle;
    card.beat = beat;
    card.spring = Motion::scene();
    card.from = from;
    // The closure holds its own copy because it runs later, when the card that made the piece may
    // be gone.
    const MessageCard self = *this;
    card.print = [self](PaperCanvas& canvas) {
        canvas.inkLine(self.firstLine(), self.ink);
        canvas.inkLine(self.secondLine(), self.ink);
    };
    return card;
}

PaperPiece cleanPage(double unit)
{
    PaperPiece page;
    page.shape = [r = 16 * unit](const QRectF& rect) { return PaperShapes::continuousRect(rect, r); };
    page.tone = QuietTone::cream();
    page.lift = 3;
    page.spring = Motion::scene();
    page.from = QSizeF(0, -6);
    page.print = [](PaperCanvas& canvas) {
        canvas.inkLine({35, 100, 172, 15}, 0.24);
        canvas.inkLine({35, 145, 141, 15}, 0.24);
        canvas.inkLine({35, 186, 111, 15}, 0.24);
    };
    return page;
}

PaperPiece FoldedPage::piece(double unit) const
{
    PaperPiece page;
    page.shape = [card = PaperShapes::CardShape{radius * unit, 0, fold * unit}](const QRectF& rect) {
        return card.path(rect);
    };
    page.tone = tone;
    page.lift = lift;
    page.angle = angle;
    page.beat = beat;
    page.spring = Motion::scene();
    page.from = QSizeF(0, -6);
    const FoldedPage self = *this;
    page.print = [self](PaperCanvas& canvas) {
        // Calling an empty std::function throws, so a page without lines skips them. The lines go
        // first and the flap after them.
        if (self.lines)
            self.lines(canvas);
        PaperPiece flap;
        const double printUnit = canvas.unit();
        flap.shape = [r = 0.12 * self.fold * printUnit](const QRectF& rect) { return PaperShapes::FoldFlap{r}.path(rect); };
        flap.tone = QuietTone::flap();
        flap.lift = 0.8;
        flap.beat = self.beat;
        flap.spring = Motion::scene();
        flap.from = QSizeF(0, -6);
        canvas.piece(flap, self.flapRect());
    };
    return page;
}

}  // namespace SceneParts

double Flight::limited() const
{
    // Clamping alone would let NaN through. An infinite progress also gives 0, even a positive
    // one.
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
}

double Flight::turned() const
{
    // Halfway through the turn, at progress 0.45, this is 0.5, which makes the radius 19, the tail
    // 21 and the fold 25.
    return std::clamp(2 * (limited() - 0.2), 0.0, 1.0);
}

double Flight::arc() const
{
    return std::sin(limited() * std::numbers::pi);
}

QRectF Flight::rect() const
{
    // Progress is left unclamped here, unlike in arc(). At 0.5 the rectangle is at (620, 236), 235
    // × 243.5; at 1.1 it has passed the page to x 944 and no longer rises.
    const double p = std::isfinite(progress) ? progress : 0.0;
    return {bubble.x() + p * (page.x() - bubble.x()), bubble.y() + p * (page.y() - bubble.y()) - 70 * arc(),
            bubble.width() + p * (page.width() - bubble.width()),
            bubble.height() + p * (page.height() - bubble.height())};
}

PaperPiece Flight::piece(const DynamicColor& tone, double unit) const
{
    const double q = turned();
    const PaperShapes::CardShape card{radius() * unit, tail() * unit, fold() * unit};
    PaperPiece flight;
    flight.shape = [card](const QRectF& r) { return card.path(r); };
    flight.tone = tone;
    flight.lift = 2;
    flight.aloft = aloft();
    flight.spring = Motion::scene();
    flight.from = QSizeF(0, -6);
    // The flap is set against the right edge by this width, so the piece must be placed at the
    // width rect() gives for the same progress.
    const double w = rect().width();
    flight.print = [card, q, w, unit](PaperCanvas& canvas) {
        if (!(q > 0))
            return;
        // The bubble's paper turns into the page's, and the corner folds over.
        QColor cream = QuietTone::cream().resolved(canvas.scheme());
        cream.setAlphaF(static_cast<float>(std::min(q, 1.0)));
        canvas.painter().fillPath(card.path(canvas.printedPiece()), cream);
        // Size, lift and opacity all grow with q, so the flap starts from nothing. At q = 1 it has
        // the radius 6 and lift 0.8 of a FoldedPage flap with fold 50.
        PaperPiece flap;
        flap.shape = [r = 6 * q * unit](const QRectF& rect) { return PaperShapes::FoldFlap{r}.path(rect); };
        flap.tone = QuietTone::flap();
        flap.lift = 0.8 * q;
        flap.spring = Motion::scene();
        flap.from = QSizeF(0, -6);
        flap.opacity = q;
        canvas.piece(flap, QRectF(w - 50 * q, 0, 50 * q, 50 * q));
    };
    return flight;
}

}  // namespace ostrel
