#pragma once

// One cut-out of coloured paper on a stage: its outline, tone, height above the page,
// rotation, landing delay and spring, and the marks printed on its face.

#include "app/paper/PaperShapes.h"
#include "app/style/Animation.h"
#include "app/style/DynamicColor.h"
#include "app/style/Motion.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

namespace ostrel {

class PaperCanvas;

struct PaperPiece {
    // The outline for the rectangle the piece is placed in, in points.
    std::function<QPainterPath(const QRectF&)> shape;
    DynamicColor tone{PaletteColor::toneCream};
    double lift = 0;
    double angle = 0;  // degrees, clockwise
    double aloft = 0;
    double beat = 0;  // seconds before it lands
    Animation spring = Motion::scene();
    QSizeF from{0, 0};  // points
    // Marks on the face, placed in canvas units from the piece's top-left corner.
    std::function<void(PaperCanvas&)> print;

    // What a scene adds on top: a move in points, a scale about the centre and an opacity
    // of the whole piece with its shadow.
    QPointF offset{0, 0};
    double scale = 1;
    double opacity = 1;
};

}  // namespace ostrel
