#pragma once

// The operators that draw one line of a block, in the line's own space (x to the right and y up
// from its top-left corner), so that a page places the line wherever pagination puts it: its
// glyphs as text of the render's Type 3 fonts (or as shapes where no font had them), emoji
// pictures, and spans that give the text layer the characters of what it could not read back.

#include "app/documents/PDFRendererGlyphs.h"

#include <QByteArray>
#include <QColor>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QStringView>

namespace ostrel::PDFRenderer {

class LineContent {
public:
    // `origin` is the line's top-left corner in its layout; `characters`, the line's text, gives
    // new glyphs their characters.
    LineContent(QByteArray& out, GlyphCodes& glyphs, QPointF origin, QStringView characters)
        : out_(out), glyphs_(glyphs), origin_(origin), characters_(characters)
    {
    }

    void fill(QColor ink);
    // A run of the line's layout, where the layout put it.
    void glyphs(const QGlyphRun& run);
    // Image `image` of the render's pictures over `box`, a box of the layout.
    void picture(int image, const QRectF& box);
    // A mark the text layer reads as the span's text: a space of `face` at `size`, stretched to
    // `advance`, from `pen` on the baseline, drawn in no ink.
    void mark(const QRawFont& face, QPointF pen, double size, double advance);
    // What is drawn between these is read as `text`.
    void beginSpan(QStringView text);
    void endSpan();

private:
    QPointF local(QPointF p) const { return {p.x() - origin_.x(), origin_.y() - p.y()}; }
    void shapes(const QGlyphRun& run);

    QByteArray& out_;
    GlyphCodes& glyphs_;
    QPointF origin_;
    QStringView characters_;
};

}  // namespace ostrel::PDFRenderer
