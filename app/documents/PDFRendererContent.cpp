#include "app/documents/PDFRendererContent.h"

#include "app/documents/PDFRendererFile.h"

#include <QList>
#include <QPainterPath>

#include <cmath>

namespace ostrel::PDFRenderer {
namespace {

void appendPoint(QByteArray& out, QPointF p)
{
    appendNumber(out, p.x());
    out += ' ';
    appendNumber(out, p.y());
    out += ' ';
}

void appendMark(QByteArray& out, char mark, int number)
{
    out += mark;
    out += static_cast<char>((number >> 16) & 0xFF);
    out += static_cast<char>((number >> 8) & 0xFF);
    out += static_cast<char>(number & 0xFF);
}

// The engine's bold made up for a face of none widens each outline by a 24th of the size.
constexpr double syntheticBoldStroke = 1.0 / 24;

// Layout positions are in 64ths of a pixel: a glyph is moved only when the advances alone would
// put it further off than that.
constexpr double nudgeTolerance = 0.05;

}  // namespace

void LineContent::fill(QColor ink)
{
    QByteArray level;
    appendNumber(level, ink.redF());
    out_ += level + " g " + level + " G\n";
}

void LineContent::glyphs(const QGlyphRun& run, const std::vector<QString>* texts, const std::vector<double>* widths)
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
    const bool bold = glyphs_.isSyntheticBold(face);
    if (bold) {
        out_ += "2 Tr ";
        appendNumber(out_, size * syntheticBoldStroke);
        out_ += " w\n";
    }
    bool fontSet = false;
    bool open = false;        // a TJ array is being written
    bool inString = false;    // its last element is a string of codes
    double x = 0;             // where the reader puts the next glyph when nothing moves it
    double y = 0;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const auto k = static_cast<size_t>(i);
        const int code = texts != nullptr && widths != nullptr && k < texts->size() && k < widths->size()
                             ? glyphs_.code(face, indexes[i], (*texts)[k], (*widths)[k])
                             : glyphs_.code(face, indexes[i], characters_);
        const QPointF at = local(positions[i]);
        if (!fontSet) {
            appendMark(out_, fontMark, code);
            out_ += ' ' + sizeText + " Tf\n";
            fontSet = true;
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
        appendMark(out_, codeMark, code);
        inString = true;
        x += glyphs_.advance(code) * size;
    }
    if (open)
        out_ += inString ? ">] TJ\n" : "] TJ\n";
    if (bold)
        out_ += "0 Tr\n";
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

void LineContent::emoji(const QString& picture, const QRect& box, double advance, const QString& text, QPointF pen,
                        double size)
{
    const int code = glyphs_.emoji(picture, box, advance, text);
    out_ += "BT ";
    appendMark(out_, fontMark, code);
    out_ += ' ';
    appendNumber(out_, size);
    out_ += " Tf 1 0 0 1 ";
    appendPoint(out_, local(pen));
    out_ += "Tm <";
    appendMark(out_, codeMark, code);
    out_ += "> Tj ET\n";
}

}  // namespace ostrel::PDFRenderer
