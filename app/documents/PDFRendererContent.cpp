/*
 * Turns positioned glyph runs into PDF content operators, as text where the face allows it and as
 * filled outlines elsewhere. glyphs and emoji pick a code for each glyph and pass it to show,
 * which writes an operator only when the font, weight or position differs from what the fields say
 * was last written. Those fields mirror the state a PDF reader would hold at the end of out_, so
 * the two must change together. Text must be ended with finish before outlines are written, since
 * paths cannot stand inside a text object.
 */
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

// Writes the number as three raw bytes, high byte first, where PDF syntax would have a font name
// or a hex code. Only the low 24 bits are kept, and a byte may happen to equal a line break or a
// bracket.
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

// Red alone sets the level, so the ink is taken as a grey. The stroke colour is set too because
// made-up bold strokes its outlines. No array may be open here, as operators cannot stand inside
// one.
void LineContent::fill(QColor ink)
{
    QByteArray level;
    appendNumber(level, ink.redF());
    out_ += level + " g " + level + " G\n";
}

// Does nothing when no array is open, so show can call it before any operator it writes.
void LineContent::closeArray()
{
    if (array_)
        out_ += string_ ? ">] TJ\n" : "] TJ\n";
    array_ = string_ = false;
}

void LineContent::finish()
{
    if (!text_)
        return;
    closeArray();
    // Render mode and rise outlast ET in PDF, so they are put back here or they would leak into
    // the next text object.
    if (bold_)
        out_ += "0 Tr\n";
    if (rise_ != 0)
        out_ += "0 Ts\n";
    out_ += "ET\n";
    // BT resets the text matrix, so the next glyph has to write its own Tm; with face_ at -1 it
    // also writes its font again.
    text_ = bold_ = positioned_ = false;
    rise_ = 0;
    face_ = -1;
}

void LineContent::show(int code, int face, QPointF at, double size, bool bold)
{
    if (!text_) {
        out_ += "BT\n";
        text_ = true;
    }
    if (face != face_ || size != size_) {
        closeArray();
        appendMark(out_, fontMark, code);
        out_ += ' ';
        appendNumber(out_, size);
        out_ += " Tf\n";
        face_ = face;
        size_ = size;
    }
    // Mode 2 fills and strokes the glyph. At size 12 the stroke is 12 / 24 = 0.5 wide.
    if (bold != bold_) {
        closeArray();
        if (bold) {
            out_ += "2 Tr ";
            appendNumber(out_, size * syntheticBoldStroke);
            out_ += " w\n";
        } else {
            out_ += "0 Tr\n";
        }
        bold_ = bold;
    }
    // A glyph a little above or below the line (a mark placed on its letter) is raised there,
    // not moved: readers take a text moved up or down for another line.
    const double gap = at.x() - x_;
    const double rise = at.y() - y_;
    // At size 10, a glyph 3 above the line gets a rise and one 6 above gets a new Tm; a gap of 30
    // is closed inside the array and one of 50 is not.
    if (!positioned_ || std::abs(rise) > size * 0.5 || std::abs(gap) > size * 4) {
        closeArray();
        // A rise left on would be added to the new position's height.
        if (rise_ != 0) {
            out_ += "0 Ts\n";
            rise_ = 0;
        }
        out_ += "1 0 0 1 ";
        appendPoint(out_, at);
        out_ += "Tm\n";
        positioned_ = true;
        y_ = at.y();
        x_ = at.x();
    } else if (std::abs(rise - rise_) > 0.001) {
        closeArray();
        appendNumber(out_, rise);
        out_ += " Ts\n";
        rise_ = rise;
    }
    if (!array_) {
        out_ += '[';
        array_ = true;
    }
    // x_ is where the written advances leave the reader's pen, not where the layout wants it.
    // Small differences therefore add up until they pass the tolerance and are corrected together.
    if (std::abs(at.x() - x_) > nudgeTolerance) {
        if (string_)
            out_ += '>';
        // TJ subtracts its numbers, in thousandths of the size, so a move to the right is
        // negative: 0.5 at size 10 is -50.
        appendNumber(out_, -(at.x() - x_) / size * 1000);
        string_ = false;
        x_ = at.x();
    }
    if (!string_)
        out_ += '<';
    appendMark(out_, codeMark, code);
    string_ = true;
    x_ += glyphs_.advance(code) * size;
}

void LineContent::glyphs(const QGlyphRun& run, const std::vector<QString>* texts, const std::vector<double>* widths)
{
    const QList<quint32> indexes = run.glyphIndexes();
    if (indexes.isEmpty())
        return;
    const QRawFont font = run.rawFont();
    const int face = glyphs_.face(font);
    if (!glyphs_.isText(face)) {
        finish();
        shapes(run);
        return;
    }
    const QList<QPointF> positions = run.positions();
    const double size = font.pixelSize();
    const bool bold = glyphs_.isSyntheticBold(face);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const auto k = static_cast<size_t>(i);
        // Lists shorter than the run are allowed: glyphs past their end fall back to characters_.
        const bool given = texts != nullptr && widths != nullptr && k < texts->size() && k < widths->size();
        // Null and empty differ here: a null text has the glyph drawn as an outline, while an
        // empty one still goes through show as text.
        if (given && (*texts)[k].isNull()) {
            finish();
            QGlyphRun one = run;
            one.setGlyphIndexes({indexes[i]});
            one.setPositions({positions[i]});
            shapes(one);
            continue;
        }
        const int code = given ? glyphs_.code(face, indexes[i], (*texts)[k], (*widths)[k])
                               : glyphs_.code(face, indexes[i], characters_);
        show(code, face, local(positions[i]), size, bold);
    }
}

// Writes no text operators, so these glyphs carry no characters. Callers run finish first.
void LineContent::shapes(const QGlyphRun& run)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QPainterPath path = font.pathForGlyph(indexes[i]);
        // A glyph with no outline, such as a space, would leave a fill with no path to paint.
        if (path.isEmpty())
            continue;
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element element = path.elementAt(e);
            const QPointF p = local(positions[i] + QPointF(element.x, element.y));
            if (element.isMoveTo()) {
                // Closes the contour before this one; the last contour is closed along with the
                // fill.
                if (e > 0)
                    out_ += "h\n";
                appendPoint(out_, p);
                out_ += "m\n";
            } else if (element.isLineTo()) {
                appendPoint(out_, p);
                out_ += "l\n";
            } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
                // Qt stores a curve as three elements, two control points and the end point, which
                // c takes in that order; the two extra ones are then skipped.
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
    // A glyph for each character, the first painting the picture, each as wide as its share of
    // the emoji: some readers take a string of several characters outside the basic plane for
    // one glyph apart.
    std::vector<QString> characters;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair counts as one character: woman, joiner, girl is five units but three
        // characters.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters.push_back(text.mid(i, length));
        i += length;
    }
    // Keeps one entry for an empty text, so that the picture is still painted and the division
    // below is not by zero.
    if (characters.empty())
        characters.emplace_back(QString(""));
    // In thousandths of the size: 1250 over three characters is 416.667 each. The same rounded
    // share sets both the glyph's width and the step to the next, so that show finds no gap to
    // correct.
    const double share = std::round(advance / static_cast<double>(characters.size()) * 1000) / 1000;
    QPointF at = local(pen);
    for (size_t k = 0; k < characters.size(); ++k) {
        const int code = k == 0 ? glyphs_.emoji(picture, box, share, characters[k])
                                : glyphs_.emoji(QString(), QRect(), share, characters[k]);
        show(code, glyphs_.faceOf(code), at, size, false);
        at.rx() += share / 1000 * size;
    }
}

}  // namespace ostrel::PDFRenderer
