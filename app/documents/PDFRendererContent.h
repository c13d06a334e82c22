#pragma once

// The operators that draw one line of a block, in the line's own space (x to the right and y up
// from its top-left corner), so that a page places the line wherever pagination puts it: its
// glyphs as text of the render's fonts (or as shapes where no font had them) and its emoji as
// glyphs that paint their pictures, each glyph read back as the characters it stands for.

#include "app/documents/PDFRendererGlyphs.h"

#include <QByteArray>
#include <QColor>
#include <QGlyphRun>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringView>

#include <vector>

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
    // A run of the line's layout, where the layout put it. `texts`, when given, are what each
    // of its glyphs is read back as (a null text: a glyph drawn as a shape, read back as
    // nothing), and `widths` how far each advances (thousandths of an em); else each glyph is
    // its own character, as wide as the face makes it. The line's glyphs are one text, one
    // after the other, so that readers take them for one line.
    void glyphs(const QGlyphRun& run, const std::vector<QString>* texts = nullptr,
                const std::vector<double>* widths = nullptr);
    // An emoji's picture `picture`, which goes over `box` (thousandths of an em from the pen,
    // y up) at `size`, advancing `advance` (thousandths of an em), read back as `text`; the pen
    // is on the baseline in the layout.
    void emoji(const QString& picture, const QRect& box, double advance, const QString& text, QPointF pen,
               double size);
    // Ends the text the line's glyphs are drawn in; the line's last call.
    void finish();

private:
    QPointF local(QPointF p) const { return {p.x() - origin_.x(), origin_.y() - p.y()}; }
    void shapes(const QGlyphRun& run);
    void show(int code, int face, QPointF at, double size, bool bold);
    void closeArray();

    QByteArray& out_;
    GlyphCodes& glyphs_;
    QPointF origin_;
    QStringView characters_;
    bool text_ = false;    // in a text object
    bool array_ = false;   // a TJ array is being written
    bool string_ = false;  // its last element is a string of codes
    bool bold_ = false;
    bool positioned_ = false;  // the text matrix set in this text object
    int face_ = -1;
    double size_ = 0;
    double x_ = 0;  // where the reader puts the next glyph when nothing moves it
    double y_ = 0;
    double rise_ = 0;
};

}  // namespace ostrel::PDFRenderer
