#pragma once

// The pieces the scenes share: the grey message card, the clean page, the folded page,
// and the flight of a message bubble that turns into a page on its way to the stack.

#include "app/paper/PaperCanvas.h"
#include "app/paper/PaperPiece.h"
#include "app/paper/PaperShapes.h"

#include <functional>

namespace ostrel {

namespace SceneParts {

struct MessageCard {
    DynamicColor tone{PaletteColor::toneCream};
    double ink = 0.3;
    double width = 246;
    double height = 121;
    double angle = 0;
    double lift = 2;
    double beat = 0;
    QSizeF from{0, 0};

    PaperPiece piece(double unit) const;
    // Where its two ink lines are printed, from the card's corner, in canvas units.
    QRectF firstLine() const { return {34, height / 2 - 30, width * 0.6, 16}; }
    QRectF secondLine() const { return {34, height / 2 + 14, width * 0.42, 16}; }
};

// The cream page with three printed lines, laid out for 246 × 333.
PaperPiece cleanPage(double unit);

struct FoldedPage {
    double width = 220;
    double fold = 50;
    double radius = 14;
    DynamicColor tone{PaletteColor::toneCream};
    double lift = 2;
    double angle = 0;
    double beat = 0;
    std::function<void(PaperCanvas&)> lines;

    PaperPiece piece(double unit) const;
    QRectF flapRect() const { return {width - fold, 0, fold, fold}; }
};

}  // namespace SceneParts

// A message bubble on its arc to the first page of the stack: 0 is the bubble at rest, 1
// the page. The place follows the progress itself (a spring passing 1 carries it past
// the page); the shape, the arc and the float follow it limited to 0…1.
struct Flight {
    double progress = 0;

    static constexpr QRectF bubble{350, 307, 250, 177};
    static constexpr QRectF page{890, 305, 220, 310};

    double limited() const;  // p
    double turned() const;  // q: 0 for the first fifth, 1 from seven tenths on
    double arc() const;  // s = sin(pπ)
    QRectF rect() const;
    // The card's outline lengths in canvas units (multiply by the unit for points).
    double radius() const { return 24 - 10 * turned(); }
    double tail() const { return 42 * (1 - turned()); }
    double fold() const { return 50 * turned(); }
    double aloft() const { return 6 * arc(); }

    PaperPiece piece(const DynamicColor& tone, double unit) const;
};

// When each flyer of a wave leaves and fades, in seconds after the wave appears.
struct FlyerTiming {
    static double launch(int index) { return index * 0.17 + 0.1; }
    static constexpr double fadeAfter = 0.72;
};

}  // namespace ostrel
