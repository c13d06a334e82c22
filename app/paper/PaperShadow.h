#pragma once

// Blurred silhouettes of paper outlines, rendered once and kept by outline, size, blur
// (as the width of the box that blurs it), pixel ratio and colour.

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace ostrel::PaperShadow {

struct Image {
    QImage image;  // device pixels, with its pixel ratio set
    QPointF topLeft;  // where its top-left corner lies, in the outline's coordinates
};

// The outline filled with `color` and softened over `blur` points. Nothing for an empty
// outline or a blur that is not a finite number.
Image of(const QPainterPath& outline, double blur, const QColor& color, double pixelRatio);

// With `onWholePixels` the shadow is made at the scale the painter really draws at and copied
// onto the nearest whole device pixel (for moving pieces, whose place changes every frame);
// otherwise it is drawn exactly where it lies.
void draw(QPainter& painter, const QPainterPath& outline, double blur, const QColor& color, const QPointF& offset,
          double opacity, bool onWholePixels = false);

// Images kept now, for the checks of the cache.
int cachedCount();
void clearCache();

}  // namespace ostrel::PaperShadow
