#include "app/documents/PDFRendererContent.h"

#include "app/documents/PDFRendererFile.h"

#include <QList>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

namespace ostrel::PDFRenderer {
namespace {

void appendPoint(QByteArray& out, QPointF p)
{
    appendNumber(out, p.x());
    out += ' ';
    appendNumber(out, p.y());
    out += ' ';
}

void appendCode(QByteArray& out, std::uint8_t code)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[code >> 4];
    out += digits[code & 0xF];
}

// Layout positions are in 64ths of a pixel: a glyph is moved only when the advances alone would
// put it further off than that.
constexpr double nudgeTolerance = 0.05;

}  // namespace

void LineContent::fill(QColor ink)
{
    appendNumber(out_, ink.redF());
    out_ += " g\n";
}

void LineContent::glyphs(const QGlyphRun& run)
{
    const QList<quint32> indexes = run.glyphIndexes();
    if (indexes.isEmpty())
        return;
    const QRawFont font = run.rawFont();
    const int face = glyphs_.face(font);
    if (!glyphs_.isText(face)) {
        shapes(run);
        return;
    }
    const QList<QPointF> positions = run.positions();
    const double size = font.pixelSize();
    QByteArray sizeText;
    appendNumber(sizeText, size);
    out_ += "BT\n";
    int current = -1;
    bool open = false;        // a TJ array is being written
    bool inString = false;    // its last element is a string of codes
    double x = 0;             // where the reader puts the next glyph when nothing moves it
    double y = 0;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const GlyphCode code = glyphs_.code(face, indexes[i], characters_);
        const QPointF at = local(positions[i]);
        if (code.font != current) {
            if (open)
                out_ += inString ? ">] TJ\n" : "] TJ\n";
            open = inString = false;
            out_ += "/G" + QByteArray::number(code.font) + ' ' + sizeText + " Tf\n";
            current = code.font;
        }
        const double gap = at.x() - x;
        if (!open || std::abs(at.y() - y) > 0.001 || std::abs(gap) > size * 4) {
            if (open)
                out_ += inString ? ">] TJ\n" : "] TJ\n";
            out_ += "1 0 0 1 ";
            appendPoint(out_, at);
            out_ += "Tm [";
            open = true;
            inString = false;
            y = at.y();
            x = at.x();
        } else if (std::abs(gap) > nudgeTolerance) {
            if (inString)
                out_ += '>';
            appendNumber(out_, -gap / size * 1000);
            inString = false;
            x = at.x();
        }
        if (!inString)
            out_ += '<';
        appendCode(out_, code.code);
        inString = true;
        x += code.advance * size;
    }
    if (open)
        out_ += inString ? ">] TJ\n" : "] TJ\n";
    out_ += "ET\n";
}

void LineContent::shapes(const QGlyphRun& run)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QPainterPath path = font.pathForGlyph(indexes[i]);
        if (path.isEmpty())
            continue;
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            const QPointF p = local(positions[i] + QPointF(element.x, element.y));
            if (element.isMoveTo()) {
                if (e > 0)
                    out_ += "h\n";
                appendPoint(out_, p);
                out_ += "m\n";
            } else if (element.isLineTo()) {
                appendPoint(out_, p);
                out_ += "l\n";
            } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
                appendPoint(out_, p);
                for (int k = 1; k <= 2; ++k) {
                    const QPainterPath::Element next = path.elementAt(e + k);
                    appendPoint(out_, local(positions[i] + QPointF(next.x, next.y)));
                }
                out_ += "c\n";
                e += 2;
            }
        }
        out_ += path.fillRule() == Qt::WindingFill ? "h f\n" : "h f*\n";
    }
}

void LineContent::picture(int image, const QRectF& box)
{
    out_ += "q ";
    appendNumber(out_, box.width());
    out_ += " 0 0 ";
    appendNumber(out_, box.height());
    out_ += ' ';
    appendPoint(out_, local(box.bottomLeft()));
    out_ += "cm /E" + QByteArray::number(image) + " Do Q\n";
}

void LineContent::mark(const QRawFont& face, QPointF pen, double size, double advance)
{
    const int f = glyphs_.face(face);
    const QList<quint32> space = face.glyphIndexesForString(QStringLiteral(" "));
    if (!glyphs_.isText(f) || space.size() != 1 || size <= 0)
        return;
    const GlyphCode code = glyphs_.code(f, space.front(), u" ");
    const double natural = code.advance * size;
    // Not in a saved state of its own: the span ends with the mark's font and size current, which
    // is what the text layer boxes the span's text by. The mark's rendering and stretch are put
    // back before the text object ends.
    out_ += "BT 3 Tr /G" + QByteArray::number(code.font) + ' ';
    appendNumber(out_, size);
    out_ += " Tf ";
    appendNumber(out_, natural > 0 && advance > 0 ? advance / natural * 100 : 100);
    out_ += " Tz 1 0 0 1 ";
    appendPoint(out_, local(pen));
    out_ += "Tm <";
    appendCode(out_, code.code);
    out_ += "> Tj 0 Tr 100 Tz ET\n";
}

void LineContent::beginSpan(QStringView text) { out_ += "/Span << /ActualText " + textString(text) + " >> BDC\n"; }

void LineContent::endSpan() { out_ += "EMC\n"; }

}  // namespace ostrel::PDFRenderer
