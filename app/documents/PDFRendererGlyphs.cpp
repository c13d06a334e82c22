#include "app/documents/PDFRendererGlyphs.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel::PDFRenderer {
namespace {

// A font's last code is no glyph of the face's: text extraction (poppler's) guesses a Type 3
// font's size from the width of a glyph named "m", taken to be 0.6 em, so each font names an
// empty glyph of that width "m", never drawn, for its text to be boxed at its own size.
constexpr int glyphsPerFont = 255;
constexpr int sizeCode = 255;

// The outline's drawing for a Type 3 glyph of `advance`: its box, then its contours, y up.
QByteArray procedure(const QPainterPath& path, double advance, const QRectF& box)
{
    QByteArray out;
    out.reserve(32 + path.elementCount() * 24);
    appendNumber(out, advance);
    out += " 0 ";
    for (const double v : {box.left(), box.top(), box.right(), box.bottom()}) {
        appendNumber(out, v);
        out += ' ';
    }
    out += "d1\n";
    if (path.isEmpty())
        return out;
    const auto point = [&](const QPointF& p) {
        appendNumber(out, p.x());
        out += ' ';
        appendNumber(out, -p.y());
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0)
                out += "h\n";
            point(e);
            out += "m\n";
        } else if (e.isLineTo()) {
            point(e);
            out += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out += "c\n";
            i += 2;
        }
    }
    out += path.fillRule() == Qt::WindingFill ? "h f\n" : "h f*\n";
    return out;
}

// The characters `glyph` stands for in `font`: the first of `characters` its character map takes
// to that glyph alone, or none (a glyph of a shaped cluster; its word then carries its text
// otherwise).
QString characterOf(const QRawFont& font, std::uint32_t glyph, QStringView characters)
{
    for (qsizetype i = 0; i < characters.size();) {
        const qsizetype length = characters[i].isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        const QString one = characters.sliced(i, length).toString();
        const QList<quint32> glyphs = font.glyphIndexesForString(one);
        if (glyphs.size() == 1 && glyphs.front() == glyph)
            return one;
        i += length;
    }
    return {};
}

QByteArray hexCode(int code)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray hex = "<";
    hex += digits[(code >> 4) & 0xF];
    hex += digits[code & 0xF];
    hex += '>';
    return hex;
}

// The ToUnicode map of one font's codes.
QByteArray unicodeMap(const std::vector<std::pair<int, QString>>& texts)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (size_t from = 0; from < texts.size(); from += 100) {
        const size_t to = std::min(texts.size(), from + 100);
        map += QByteArray::number(static_cast<qsizetype>(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            QByteArray text = textString(texts[i].second);
            // A character map's strings carry no byte order mark.
            text.remove(1, 4);
            map += hexCode(texts[i].first) + ' ' + text + '\n';
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// What readers take the face's line to be: text selection and extraction box each glyph from the
// ascent to the descent, in thousandths of an em.
QByteArray descriptor(const FaceMetrics& metrics, size_t font)
{
    QByteArray out = "<< /Type /FontDescriptor /FontName /Glyphs" + QByteArray::number(qsizetype(font)) +
                     " /Flags 4 /ItalicAngle 0 /Ascent ";
    appendNumber(out, metrics.ascent / metrics.unitsPerEm * 1000);
    out += " /Descent ";
    appendNumber(out, -metrics.descent / metrics.unitsPerEm * 1000);
    out += " /CapHeight ";
    appendNumber(out, metrics.ascent / metrics.unitsPerEm * 1000);
    out += " /StemV 80 /FontBBox [0 0 0 0] >>";
    return out;
}

}  // namespace

GlyphCode GlyphFonts::add(const QString& face, const FaceMetrics& metrics, std::uint32_t glyph, Outline made)
{
    const std::lock_guard lock(mutex_);
    auto found = faceIndex_.constFind(face);
    if (found == faceIndex_.constEnd()) {
        found = faceIndex_.insert(face, static_cast<int>(faces_.size()));
        faces_.push_back({});
        faces_.back().metrics = metrics;
    }
    Face& f = faces_[static_cast<size_t>(*found)];
    auto [place, added] = f.index.try_emplace(glyph, static_cast<int>(f.outlines.size()));
    if (added) {
        if (f.outlines.size() % glyphsPerFont == 0)
            f.fonts.push_back(fontCount_++);
        f.outlines.push_back(std::move(made));
    }
    const int n = place->second;
    return {f.fonts[static_cast<size_t>(n / glyphsPerFont)], static_cast<std::uint8_t>(n % glyphsPerFont),
            f.outlines[static_cast<size_t>(n)].advance / f.metrics.unitsPerEm};
}

QByteArray GlyphFonts::write(FileObjects& file) const
{
    const std::lock_guard lock(mutex_);
    QByteArray resources;
    for (const Face& face : faces_) {
        const double scale = 1 / face.metrics.unitsPerEm;
        for (size_t font = 0; font < face.fonts.size(); ++font) {
            const size_t from = font * glyphsPerFont;
            const size_t to = std::min(face.outlines.size(), from + glyphsPerFont);
            QByteArray procedures = " /CharProcs <<";
            QByteArray names = " /Encoding << /Type /Encoding /Differences [0";
            QByteArray widths = " /Widths [";
            QRectF box;
            std::vector<std::pair<int, QString>> texts;
            for (size_t i = from; i < to; ++i) {
                const Outline& outline = face.outlines[i];
                const int code = static_cast<int>(i - from);
                const int drawing = file.reserve();
                file.setStream(drawing, {}, outline.procedure);
                const QByteArray name = "/g" + QByteArray::number(code);
                procedures += ' ' + name + ' ' + QByteArray::number(drawing) + " 0 R";
                names += ' ' + name;
                appendNumber(widths, outline.advance);
                widths += ' ';
                box = box.united(outline.box);
                if (!outline.text.isEmpty())
                    texts.emplace_back(code, outline.text);
            }
            {
                const int drawing = file.reserve();
                file.setStream(drawing, {}, "600 0 0 0 0 0 d1\n");
                procedures += " /m " + QByteArray::number(drawing) + " 0 R";
                for (int code = static_cast<int>(to - from); code < sizeCode; ++code)
                    widths += "0 ";
                names += " " + QByteArray::number(sizeCode) + " /m";
                widths += "600 ";
            }
            const int unicode = file.reserve();
            file.setStream(unicode, {}, unicodeMap(texts));
            // Three decimals would lose the scale of a face of many units.
            const QByteArray unit = QByteArray::number(scale, 'g', 12);
            QByteArray dictionary = "<< /Type /Font /Subtype /Type3 /FontMatrix [" + unit + " 0 0 " + unit +
                                    " 0 0] /FontBBox [";
            for (const double v : {std::floor(box.left()), std::floor(box.top()), std::ceil(box.right()),
                                   std::ceil(box.bottom())}) {
                appendNumber(dictionary, v);
                dictionary += ' ';
            }
            dictionary += "]" + procedures + " >>" + names + "] >> /FirstChar 0 /LastChar " +
                          QByteArray::number(sizeCode) + widths +
                          "] /Resources << >> /ToUnicode " + QByteArray::number(unicode) + " 0 R /FontDescriptor " +
                          QByteArray::number(file.add(descriptor(face.metrics, font))) + " 0 R >>";
            resources += " /G" + QByteArray::number(face.fonts[font]) + ' ' +
                         QByteArray::number(file.add(std::move(dictionary))) + " 0 R";
        }
    }
    return resources;
}

int GlyphCodes::face(const QRawFont& font)
{
    if (const auto found = byFont_.constFind(font); found != byFont_.constEnd())
        return *found;
    Face face;
    face.text = font.isValid() && !font.fontTable("cmap").isEmpty();
    if (face.text) {
        face.key = font.familyName() + QChar(0x1F) + font.styleName() + QChar(0x1F) +
                   QString::number(font.weight()) + QChar(0x1F) + QString::number(font.style());
        // Glyphs are drawn a thousand units to the em, whatever the face's own units: readers
        // take a Type 3 font's box in thousandths of an em.
        face.metrics.unitsPerEm = 1000;
        face.outlines = font;
        face.outlines.setPixelSize(face.metrics.unitsPerEm);
        face.metrics.ascent = face.outlines.ascent();
        face.metrics.descent = face.outlines.descent();
        face.text = face.outlines.isValid();
    }
    const int index = static_cast<int>(faces_.size());
    faces_.push_back(std::move(face));
    byFont_.insert(font, index);
    return index;
}

GlyphCode GlyphCodes::added(Face& face, std::uint32_t glyph, QStringView characters)
{
    GlyphFonts::Outline made;
    const QList<quint32> one{glyph};
    const QList<QPointF> advances = face.outlines.advancesForGlyphIndexes(one, QRawFont::UseDesignMetrics);
    made.advance = advances.isEmpty() ? 0 : advances.front().x();
    const QPainterPath path = face.outlines.pathForGlyph(glyph);
    const QRectF ink = path.boundingRect();
    made.box = path.isEmpty() ? QRectF() : QRectF(QPointF(ink.left(), -ink.bottom()), QPointF(ink.right(), -ink.top()));
    made.procedure = procedure(path, made.advance, made.box);
    made.text = characterOf(face.outlines, glyph, characters);
    const GlyphCode code = shared_.add(face.key, face.metrics, glyph, std::move(made));
    if (glyph >= face.codes.size()) {
        face.codes.resize(glyph + 1);
        face.known.resize(glyph + 1);
    }
    face.codes[glyph] = code;
    face.known[glyph] = true;
    return code;
}

}  // namespace ostrel::PDFRenderer
