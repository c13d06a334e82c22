/*
 * Numbers the glyphs that page content uses, then turns those numbers into PDF fonts and codes.
 * GlyphCodes is the collecting side: face() numbers a font, and code(), addedNatural() and emoji()
 * record a use and return its number, which the content carries behind a mark byte. GlyphFonts
 * then merges the uses of all tables by face, sorts them and places them in composite or Type 3
 * fonts. After that resolve() replaces the marks with font names and codes, and write() adds the
 * font objects under the same names. All uses must be recorded before GlyphFonts is built, since
 * it reads the tables in its constructor.
 */
#include "app/documents/PDFRendererGlyphs.h"

#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFontFile.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

namespace ostrel::PDFRenderer {
namespace {

// A Type 3 font's last code is no glyph of the face's: text extraction (poppler's) guesses a
// Type 3 font's size from the width of a glyph named "m", taken to be 0.6 em, so each such font
// names an empty glyph of that width "m", never drawn, for its text to be boxed at its own size.
constexpr int glyphsPerType3 = 255;
constexpr int sizeCode = 255;
// A composite font's codes are two bytes; code 0 is left to the missing glyph.
constexpr size_t codesPerComposite = 0xFFFF;
// A number travels through the content as three bytes, so it must stay below 2^24 = 16,777,216.
constexpr std::uint32_t numberLimit = 1U << 24;
// The most composite fonts of one CFF face; each holds at most one use of a glyph.
constexpr size_t cffLayers = 8;

// The outline's drawing for a Type 3 glyph of `advance`: its box, then its contours, y up.
QByteArray procedure(const QPainterPath& path, double advance, const QRectF& box)
{
    QByteArray out;
    out.reserve(32 + path.elementCount() * 24);
    appendNumber(out, advance);
    out += " 0 ";
    // The box is already turned y up, so top() is its lowest edge and bottom() its highest: ink
    // that Qt places from y -700 to 10 arrives with top -10 and bottom 700. That is the lower
    // left, upper right order d1 takes.
    for (const double v : {box.left(), box.top(), box.right(), box.bottom()}) {
        appendNumber(out, v);
        out += ' ';
    }
    // d1 declares a shape without colour of its own, so the glyph takes the colour of the text
    // that shows it.
    out += "d1\n";
    if (path.isEmpty())
        return out;
    const auto point = [&](const QPointF& p) {
        appendNumber(out, p.x());
        out += ' ';
        // Qt's y runs down and the PDF's up.
        appendNumber(out, -p.y());
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // Each new contour closes the one before it; the last is closed by the h written with
            // the fill.
            if (i > 0)
                out += "h\n";
            point(e);
            out += "m\n";
        } else if (e.isLineTo()) {
            point(e);
            out += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements, the first control point and then two data
            // elements; they are written together and the last two skipped.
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
// to that glyph alone, or none.
QString characterOf(const QRawFont& font, std::uint32_t glyph, QStringView characters)
{
    // Steps by whole characters, so a surrogate pair is looked up as one. For a ligature of "f"
    // and "i", neither letter alone maps to the glyph, and the result is empty.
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

// Writes the highest digit first and drops bits above `digits`: 0x2A in four digits gives 002A.
void appendHex(QByteArray& out, unsigned value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

// The ToUnicode map of one font's codes, `digits` hexadecimal digits each: `codes`, when given,
// else `firstCode` and on. A glyph read back as nothing (a cluster's glyph after its first) maps
// to no characters.
QByteArray unicodeMap(const std::vector<GlyphUse>& uses, unsigned firstCode, int digits,
                      std::span<const std::uint32_t> codes = {})
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<";
    appendHex(map, 0, digits);
    map += "> <";
    appendHex(map, digits == 2 ? 0xFF : 0xFFFF, digits);
    map += ">\nendcodespacerange\n";
    // A bfchar block holds at most 100 entries, so 250 uses make blocks of 100, 100 and 50.
    for (size_t from = 0; from < uses.size(); from += 100) {
        const size_t to = std::min(uses.size(), from + 100);
        map += QByteArray::number(static_cast<qsizetype>(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            map += '<';
            // `codes`, when given, must run parallel to `uses`.
            appendHex(map, codes.empty() ? firstCode + static_cast<unsigned>(i) : codes[i], digits);
            map += "> <";
            // The text goes out as UTF-16 units of four digits, so a character beyond U+FFFF
            // becomes its two surrogates, eight digits in one entry.
            for (const QChar c : uses[i].text)
                appendHex(map, c.unicode(), 4);
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// Six capitals that name a subset after its content, so that the same glyphs give the same name.
QByteArray subsetTag(const QByteArray& program, const QByteArray& glyphMap)
{
    const auto bytes = [](const QByteArray& data) { return reinterpret_cast<const Bytef*>(data.constData()); };
    // The CRC of the program fills the upper 32 bits; the lower ones hold an Adler checksum run
    // over the program and on through the glyph map. The same program with a different map
    // therefore still tends to get another tag.
    std::uint64_t hash = crc32(0, bytes(program), static_cast<uInt>(program.size()));
    hash = (hash << 32) | adler32(adler32(1, bytes(program), static_cast<uInt>(program.size())), bytes(glyphMap),
                                  static_cast<uInt>(glyphMap.size()));
    QByteArray tag;
    // Digits in base 26, lowest first: a hash of 27 gives B, then B, then four As.
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += static_cast<char>('A' + hash % 26);
    return tag;
}

// What readers take the face's line to be: text selection and extraction box each glyph from the
// ascent to the descent, in thousandths of an em.
QByteArray descriptor(const FaceMetrics& metrics, const QByteArray& name, const std::array<int, 4>& box,
                      double unitsPerEm, const QByteArray& file)
{
    // Flags 4 marks the font as symbolic, its glyphs lying outside the standard Latin set.
    QByteArray out = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /ItalicAngle 0 /Ascent ";
    appendNumber(out, metrics.ascent / metrics.unitsPerEm * 1000);
    out += " /Descent ";
    // The metrics count the descent downwards as positive, while a PDF wants it negative below the
    // baseline.
    appendNumber(out, -metrics.descent / metrics.unitsPerEm * 1000);
    out += " /CapHeight ";
    appendNumber(out, metrics.ascent / metrics.unitsPerEm * 1000);
    out += " /StemV 80 /FontBBox [";
    for (size_t i = 0; i < box.size(); ++i) {
        if (i > 0)
            out += ' ';
        // From the font's units to thousandths of an em: 1854 in a face of 2048 units becomes 905.
        appendNumber(out, std::round(box[i] * 1000 / unitsPerEm));
    }
    // `file` is the entry that points to the font program; it is empty for a Type 3 font, which
    // has none.
    out += "]" + file + " >>";
    return out;
}

}  // namespace

// Uses without a picture share an empty picture and box, so they are ordered by glyph first, and
// the uses of one glyph end up side by side. addCff() counts on that to number the repeats of a
// glyph. The ink and outline take no part in the order, as they follow from the fields compared
// here.
std::weak_ordering GlyphUse::operator<=>(const GlyphUse& other) const
{
    if (const auto c = picture.compare(other.picture); c != 0)
        return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    const auto boxOf = [](const QRect& r) { return std::tuple(r.x(), r.y(), r.width(), r.height()); };
    if (const auto c = boxOf(box) <=> boxOf(other.box); c != 0)
        return c;
    if (const auto c = glyph <=> other.glyph; c != 0)
        return c;
    if (const auto c = text.compare(other.text); c != 0)
        return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    if (advance < other.advance)
        return std::weak_ordering::less;
    return advance > other.advance ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Finds or creates the entry for `font` and returns its index, which stays valid because faces are
// only appended. A font that is invalid or has no character map gets an entry too, with `text`
// false, so the answer is remembered.
int GlyphCodes::face(const QRawFont& font)
{
    if (const auto found = byFont_.constFind(font); found != byFont_.constEnd())
        return *found;
    Face face;
    face.text = font.isValid() && !font.fontTable("cmap").isEmpty();
    if (face.text) {
        // The face's own file: two files of the same names are two faces.
        if (const QFontEngine* engine = QRawFontPrivate::get(font)->fontEngine) {
            const QFontEngine::FaceId id = engine->faceId();
            face.key.file = QString::fromLocal8Bit(id.filename);
            face.key.index = id.index;
            face.syntheticBold = (engine->synthesized() & QFontEngine::SynthesizedBold) != 0;
        }
        // A font without a file is known by its names. The leading separator keeps this key from
        // being empty, and the empty key belongs to the emoji face.
        if (face.key.file.isEmpty())
            face.key.names = QChar(0x1D) + font.familyName() + QChar(0x1F) + font.styleName();
        // Glyphs are measured a thousand units to the em, whatever the face's own units: PDF
        // widths are thousandths of an em.
        face.metrics.unitsPerEm = 1000;
        face.outlines = font;
        // At 1000 pixels to the em, the outlines, advances, ascent and descent that Qt returns are
        // already thousandths of an em.
        face.outlines.setPixelSize(face.metrics.unitsPerEm);
        face.metrics.ascent = face.outlines.ascent();
        face.metrics.descent = face.outlines.descent();
        face.text = face.outlines.isValid();
        const QList<quint32> space = face.outlines.glyphIndexesForString(QStringLiteral(" "));
        // Glyph 0 is the missing glyph, so a face that maps the space to it has no space, and
        // `face.space` keeps 0 as the sign of that.
        if (face.text && space.size() == 1 && space.front() != 0) {
            face.space = space.front();
            const QList<QPointF> advances = face.outlines.advancesForGlyphIndexes(space, QRawFont::UseDesignMetrics);
            face.spaceAdvance = advances.isEmpty() ? 0 : advances.front().x();
        }
    }
    const int index = static_cast<int>(faces_.size());
    faces_.push_back(std::move(face));
    byFont_.insert(font, index);
    return index;
}

// Drops the fonts while keeping the keys, metrics and finished uses that GlyphFonts reads. Call it
// after the last use is recorded: later on, added() finds no valid font to draw an outline from,
// and face() would number the same font again.
void GlyphCodes::releaseFonts()
{
    byFont_.clear();
    for (Face& face : faces_)
        face.outlines = QRawFont();
}

// The number returned is the use's index in `uses_`, and resolve() later looks it up by that
// index. The outline is drawn here, while the font is still held; a picture has none.
int GlyphCodes::added(int face, GlyphUse use)
{
    if (uses_.size() >= numberLimit)
        throw std::bad_alloc();
    const QRawFont& outlines = faces_[static_cast<size_t>(face)].outlines;
    if (use.picture.isEmpty() && outlines.isValid()) {
        const QPainterPath path = outlines.pathForGlyph(use.glyph);
        const QRectF ink = path.boundingRect();
        // Turning the y axis over swaps the edges: the bottom of the ink in Qt becomes the lowest
        // y of the box.
        use.ink = path.isEmpty() ? QRectF() : QRectF(QPointF(ink.left(), -ink.bottom()), QPointF(ink.right(), -ink.top()));
        use.outline = procedure(path, use.advance, use.ink);
    }
    uses_.push_back({face, std::move(use)});
    return static_cast<int>(uses_.size() - 1);
}

// Records a glyph at the face's own advance and enters its number in `face.natural`, which is
// indexed by glyph and holds -1 where nothing is recorded. It does not look there first, so a
// repeated call for a glyph adds another use and replaces the entry. `face` must be the face at
// `index`.
int GlyphCodes::addedNatural(Face& face, int index, std::uint32_t glyph, QStringView characters)
{
    GlyphUse use;
    use.glyph = glyph;
    const QList<QPointF> advances = face.outlines.advancesForGlyphIndexes(QList<quint32>{glyph},
                                                                          QRawFont::UseDesignMetrics);
    use.advance = advances.isEmpty() ? 0 : advances.front().x();
    use.text = characterOf(face.outlines, glyph, characters);
    const int number = added(index, std::move(use));
    if (glyph >= face.natural.size())
        face.natural.resize(glyph + 1, -1);
    face.natural[glyph] = number;
    return number;
}

// Records a glyph with a given advance and text, once for each combination. The advance is rounded
// to whole thousandths of an em before the lookup, so 511.6 and 512.4 both become 512 and share
// one number.
int GlyphCodes::code(int face, std::uint32_t glyph, const QString& text, double advance)
{
    const double rounded = std::round(advance);
    const QString key = QString::number(face) + QChar(0x1F) + QString::number(glyph) + QChar(0x1F) +
                        QString::number(rounded) + QChar(0x1F) + text;
    if (const auto found = byText_.constFind(key); found != byText_.constEnd())
        return *found;
    GlyphUse use;
    use.glyph = glyph;
    use.advance = rounded;
    use.text = text;
    const int number = added(face, std::move(use));
    byText_.insert(key, number);
    return number;
}

int GlyphCodes::emoji(const QString& picture, const QRect& box, double advance, const QString& text)
{
    // The leading 0x1E keeps these keys apart from those of code(), which begin with a face's
    // digits, as both kinds live in `byText_`.
    const QString key = QChar(0x1E) + picture + QChar(0x1F) + QString::number(box.x()) + ',' +
                        QString::number(box.y()) + ',' + QString::number(box.width()) + ',' +
                        QString::number(box.height()) + ',' + QString::number(advance) + QChar(0x1F) + text;
    if (const auto found = byText_.constFind(key); found != byText_.constEnd())
        return *found;
    // One face without a font serves every picture. Its key stays empty, which is how writeType3()
    // recognises it, and `text` is set so that GlyphFonts takes it in.
    if (emojiFace_ < 0) {
        emojiFace_ = static_cast<int>(faces_.size());
        faces_.push_back({});
        faces_.back().text = true;
    }
    GlyphUse use;
    use.picture = picture;
    use.box = box;
    use.advance = advance;
    use.text = text;
    const int number = added(emojiFace_, std::move(use));
    byText_.insert(key, number);
    return number;
}

// Works in four steps that depend on each other: gather the distinct faces, collect and sort their
// uses, place each face's uses in fonts, and translate each table's numbers. The last step
// searches the sorted uses again, so their order must not change after the fonts are laid out.
GlyphFonts::GlyphFonts(std::span<const GlyphCodes* const> tables)
{
    // The faces in the order of their keys, each with every glyph any table used, in order.
    std::map<FaceKey, size_t> byKey;
    for (const GlyphCodes* table : tables)
        for (const GlyphCodes::Face& face : table->faces_)
            if (face.text && byKey.try_emplace(face.key, 0).second)
                faces_.push_back({face.key, face.metrics, face.space, face.spaceAdvance});
    std::sort(faces_.begin(), faces_.end(), [](const FinalFace& a, const FinalFace& b) { return a.key < b.key; });
    for (size_t i = 0; i < faces_.size(); ++i)
        byKey[faces_[i].key] = i;
    std::vector<std::vector<GlyphUse>> uses(faces_.size());
    // Just the faces marked as text have a place in `byKey`, so a use must belong to such a face.
    for (const GlyphCodes* table : tables)
        for (const GlyphCodes::Use& use : table->uses_)
            uses[byKey.at(table->faces_[static_cast<size_t>(use.face)].key)].push_back(use.use);
    // Each face's space too: readers take a gap in a line for a space by the width of the code
    // that the font's ToUnicode map reads as one.
    for (size_t f = 0; f < faces_.size(); ++f) {
        if (faces_[f].space == 0 || uses[f].empty())
            continue;
        // Its outline is a space's: none.
        GlyphUse space{{}, {}, faces_[f].space, QStringLiteral(" "), faces_[f].spaceAdvance, {}, {}};
        // The same line procedure() writes for an empty path: the advance, then five zeros for the
        // vertical advance and the box.
        QByteArray& drawing = space.outline;
        appendNumber(drawing, space.advance);
        drawing += " 0 0 0 0 0 d1\n";
        uses[f].push_back(std::move(space));
    }
    for (std::vector<GlyphUse>& face : uses) {
        // Sorting brings equal uses together, so a glyph used alike in several tables, or a space
        // the text already had, is kept once.
        std::sort(face.begin(), face.end());
        face.erase(std::unique(face.begin(), face.end()), face.end());
    }

    // Each face's fonts: one composite font of its TrueType subset, composite fonts of its CFF
    // subsets, or Type 3 fonts of 255 glyphs.
    std::vector<std::pair<size_t, bool>> firstFont(faces_.size());  // the face's first font, and whether Type 3
    std::vector<std::vector<Resolved>> placed(faces_.size());  // a CFF face's: each use's font and code
    for (size_t f = 0; f < faces_.size(); ++f) {
        const FinalFace& face = faces_[f];
        std::optional<FontProgram> program;
        // Without a file there is nothing to subset, and a composite font has 65,535 codes to
        // give, 1 to 0xFFFF. A face failing either test is drawn by Type 3 fonts.
        if (!face.key.file.isEmpty() && !uses[f].empty() && uses[f].size() <= codesPerComposite) {
            std::vector<std::uint32_t> glyphs;
            glyphs.reserve(uses[f].size());
            // One entry for each use, repeats included, so the numbers and codes that come back
            // line up with `uses[f]`.
            for (const GlyphUse& use : uses[f])
                glyphs.push_back(use.glyph);
            program = subsetFontFile(face.key.file.toStdString(), static_cast<unsigned>(face.key.index), glyphs);
            if (program && !program->trueType) {
                const size_t fonts = fonts_.size();
                if (addCff(f, uses[f], std::move(*program), placed[f]))
                    continue;
                // addCff() may have appended some layers before it failed. They are cut off again,
                // and the face falls through to Type 3 with no placement left from the attempt.
                fonts_.resize(fonts);
                placed[f].clear();
                program.reset();
            }
        }
        // Set before any font of the face is added, so it names the first of them.
        firstFont[f] = {fonts_.size(), !program};
        if (program) {
            Font font;
            font.face = f;
            font.uses = std::move(uses[f]);
            font.subsetGlyphs = std::move(program->glyphs);
            font.program = QByteArray::fromStdString(program->data);
            font.name = QByteArray::fromStdString(program->postScriptName);
            font.box = program->box;
            font.unitsPerEm = program->unitsPerEm;
            fonts_.push_back(std::move(font));
            // The font took the uses over, but the search below still needs them in the same
            // order.
            uses[f] = fonts_.back().uses;
            continue;
        }
        addType3(f, uses[f]);
    }

    // Each table's numbers to their fonts and codes.
    resolved_.resize(tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        const GlyphCodes& table = *tables[t];
        std::vector<Resolved>& out = resolved_[t];
        out.reserve(table.uses_.size());
        // Goes through the uses in the order of their numbers, so entry n of the result answers
        // for number n of the table.
        for (const GlyphCodes::Use& use : table.uses_) {
            const size_t f = byKey.at(table.faces_[static_cast<size_t>(use.face)].key);
            const std::vector<GlyphUse>& all = uses[f];
            // The use is known to be in the list, so the lower bound is its place.
            const size_t place = static_cast<size_t>(std::lower_bound(all.begin(), all.end(), use.use) - all.begin());
            const auto [first, type3] = firstFont[f];
            if (!placed[f].empty())
                out.push_back(placed[f][place]);
            else if (type3)
                out.push_back({static_cast<int>(first + place / glyphsPerType3),
                               static_cast<std::uint16_t>(place % glyphsPerType3)});
            else
                out.push_back({static_cast<int>(first), static_cast<std::uint16_t>(place + 1)});
        }
    }
}

// Splits the uses into consecutive fonts without reordering them, which the division by 255
// elsewhere relies on: 600 uses make fonts of 255, 255 and 90. An empty list adds no font.
void GlyphFonts::addType3(size_t face, std::span<const GlyphUse> uses)
{
    for (size_t from = 0; from < uses.size(); from += glyphsPerType3) {
        Font font;
        font.face = face;
        font.type3 = true;
        const auto chunk = uses.subspan(from, std::min<size_t>(uses.size() - from, glyphsPerType3));
        font.uses.assign(chunk.begin(), chunk.end());
        fonts_.push_back(std::move(font));
    }
}

// Places a CFF face's uses in layers, each a composite font of its own, and writes to `placed` the
// font and code of each use, parallel to `uses`. `first` must be the subset cut for all of `uses`
// in order. On false, fonts already added stay in `fonts_` and the caller must remove them.
bool GlyphFonts::addCff(size_t face, const std::vector<GlyphUse>& uses, FontProgram first,
                        std::vector<Resolved>& placed)
{
    // A CFF font's code names its glyph in the subset (its CID, or its number in a CFF keyed by
    // name), so a glyph has one code there: the first use of each glyph goes in the subset of
    // all of them, the second of each in a subset of those glyphs, and so on; uses past the
    // last such layer go to Type 3 fonts.
    std::vector<size_t> layerOf(uses.size());
    size_t layers = 0;
    for (size_t i = 0; i < uses.size(); ++i) {
        // Uses of one glyph are neighbours in the sorted list, so counting on from the previous
        // use is enough: glyphs 5, 5, 7 get layers 0, 1, 0.
        layerOf[i] = i > 0 && uses[i].glyph == uses[i - 1].glyph ? layerOf[i - 1] + 1 : 0;
        // Caps the count at nine: layers 0 to 7 become composite fonts, and index 8 stands for
        // everything beyond them.
        layers = std::max(layers, std::min(layerOf[i], cffLayers) + 1);
    }
    placed.assign(uses.size(), {});
    std::vector<GlyphUse> rest;
    std::vector<size_t> restPlaces;
    for (size_t layer = 0; layer < layers; ++layer) {
        std::vector<size_t> places;
        for (size_t i = 0; i < uses.size(); ++i)
            if (layerOf[i] == layer || (layer == cffLayers && layerOf[i] > layer))
                places.push_back(i);
        if (layer == cffLayers) {
            for (const size_t i : places) {
                rest.push_back(uses[i]);
                restPlaces.push_back(i);
            }
            break;
        }
        std::optional<FontProgram> program;
        if (layer == 0) {
            // The subset made for all uses already holds every glyph, so the first layer takes it
            // as it is and picks the codes of the uses in this layer.
            program = std::move(first);
            std::vector<std::uint32_t> distinct;
            for (const size_t i : places)
                distinct.push_back(program->codes[i]);
            program->codes = std::move(distinct);
        } else {
            // A later layer is cut from the file again with just its repeated glyphs, so its codes
            // come from its own subset and may differ from those of the first.
            std::vector<std::uint32_t> glyphs;
            for (const size_t i : places)
                glyphs.push_back(uses[i].glyph);
            program = subsetFontFile(faces_[face].key.file.toStdString(),
                                     static_cast<unsigned>(faces_[face].key.index), glyphs);
            if (!program || program->trueType)
                return false;
        }
        // The uses in the order of their codes.
        std::vector<std::pair<std::uint32_t, size_t>> byCode;
        for (size_t k = 0; k < places.size(); ++k)
            byCode.emplace_back(program->codes[k], places[k]);
        // writeComposite() joins widths into runs where a code follows the one before it, which
        // needs the codes in rising order.
        std::sort(byCode.begin(), byCode.end());
        Font font;
        font.face = face;
        font.trueType = false;
        for (const auto& [code, place] : byCode) {
            font.uses.push_back(uses[place]);
            // For a CFF font this list holds codes; for a TrueType font it holds glyph numbers of
            // the subset.
            font.subsetGlyphs.push_back(code);
            // The font is appended after this loop, so the present size of `fonts_` is its index.
            placed[place] = {static_cast<int>(fonts_.size()), static_cast<std::uint16_t>(code)};
        }
        font.program = QByteArray::fromStdString(program->data);
        font.name = QByteArray::fromStdString(program->postScriptName);
        font.box = program->box;
        font.unitsPerEm = program->unitsPerEm;
        fonts_.push_back(std::move(font));
    }
    // Taken before the fonts are added, to be the index of the first of them.
    const size_t type3 = fonts_.size();
    addType3(face, rest);
    for (size_t k = 0; k < restPlaces.size(); ++k)
        placed[restPlaces[k]] = {static_cast<int>(type3 + k / glyphsPerType3),
                                 static_cast<std::uint16_t>(k % glyphsPerType3)};
    return true;
}

// Copies `operators` to `out`, replacing each mark and the three bytes after it. A mark byte found
// anywhere outside such a group is read as a mark, so it must not occur in the content otherwise.
// The numbers must come from the table with index `table`; they are not checked against its size.
void GlyphFonts::resolve(QByteArray& out, QByteArrayView operators, size_t table) const
{
    const std::vector<Resolved>& numbers = resolved_[table];
    qsizetype from = 0;
    int current = -1;
    QByteArrayView size;
    for (qsizetype i = 0; i + 3 < operators.size();) {
        const char c = operators[i];
        if (c != fontMark && c != codeMark) {
            ++i;
            continue;
        }
        out.append(operators.data() + from, i - from);
        const auto byte = [&](qsizetype k) { return static_cast<unsigned>(static_cast<unsigned char>(operators[k])); };
        // The highest byte comes first: 01 02 03 is number 66,051.
        const unsigned number = (byte(i + 1) << 16) | (byte(i + 2) << 8) | byte(i + 3);
        const Resolved& resolved = numbers[number];
        if (c == fontMark) {
            out += "/F" + QByteArray::number(resolved.font);
            current = resolved.font;
            // " 11 Tf": the size, kept for a change of font inside a run.
            const qsizetype start = i + 5;
            const qsizetype end = operators.indexOf(' ', start);
            size = end > start ? operators.sliced(start, end - start) : QByteArrayView("1");
        } else {
            // A face drawn by Type 3 fonts of 255 glyphs, or by a CFF face's layers, may change
            // font inside a run.
            if (resolved.font != current && current >= 0) {
                out += ">] TJ /F" + QByteArray::number(resolved.font) + ' ';
                out += size;
                out += " Tf [<";
                current = resolved.font;
            }
            // Type 3 codes are one byte, composite ones two.
            appendHex(out, resolved.code, fonts_[static_cast<size_t>(resolved.font)].type3 ? 2 : 4);
        }
        i += 4;
        from = i;
    }
    out.append(operators.data() + from, operators.size() - from);
}

// Returns the entries for the page resources' font dictionary. The number after /F is the font's
// index in `fonts_`, the same one resolve() writes into the content.
QByteArray GlyphFonts::write(FileObjects& file, const EmojiPictures& pictures) const
{
    QByteArray resources;
    for (size_t n = 0; n < fonts_.size(); ++n) {
        if (fonts_[n].type3)
            writeType3(file, fonts_[n], resources, n, pictures);
        else
            writeComposite(file, fonts_[n], resources, n);
    }
    return resources;
}

// Writes the chain a composite font consists of: the program, the descriptor that points to it,
// the descendant font with the widths, and the Type 0 font on top. Each object is added after
// those it refers to, as their numbers go into its text. The font needs at least one use, or the
// widths array would not be well formed.
void GlyphFonts::writeComposite(FileObjects& file, const Font& font, QByteArray& resources, size_t number) const
{
    const FinalFace& face = faces_[font.face];
    // A TrueType font's codes are its uses' places from 1, mapped to their glyphs; a CFF font's
    // are its glyphs' codes in its subset, two bytes each. Either names the subset with its
    // program.
    QByteArray glyphMap;
    if (font.trueType) {
        // Two bytes for each code from 0 on, with code 0 left at glyph 0. If the first use has
        // glyph 300 of the subset, 0x012C, bytes 2 and 3 become 01 and 2C.
        glyphMap = QByteArray(static_cast<qsizetype>(font.uses.size() + 1) * 2, '\0');
        for (size_t i = 0; i < font.subsetGlyphs.size(); ++i) {
            glyphMap[static_cast<qsizetype>(i + 1) * 2] = static_cast<char>(font.subsetGlyphs[i] >> 8);
            glyphMap[static_cast<qsizetype>(i + 1) * 2 + 1] = static_cast<char>(font.subsetGlyphs[i] & 0xFF);
        }
    } else {
        for (const std::uint32_t code : font.subsetGlyphs) {
            glyphMap += static_cast<char>(code >> 8);
            glyphMap += static_cast<char>(code & 0xFF);
        }
    }
    const QByteArray name = subsetTag(font.program, glyphMap) + '+' + font.name;
    const int program = file.reserve();
    // /Length1 is the length of the TrueType program before compression.
    file.setStream(program, font.trueType ? " /Length1 " + QByteArray::number(font.program.size()) : " /Subtype /CIDFontType0C",
                   font.program);
    QByteArray entries;
    if (font.trueType) {
        const int map = file.reserve();
        file.setStream(map, {}, glyphMap);
        entries = " /CIDToGIDMap " + QByteArray::number(map) + " 0 R";
    }
    const int unicode = file.reserve();
    file.setStream(unicode, {},
                   font.trueType ? unicodeMap(font.uses, 1, 4) : unicodeMap(font.uses, 0, 4, font.subsetGlyphs));
    const int about = file.add(descriptor(face.metrics, name, font.box, font.unitsPerEm,
                                          (font.trueType ? " /FontFile2 " : " /FontFile3 ") +
                                              QByteArray::number(program) + " 0 R"));
    // The widths in runs of consecutive codes.
    QByteArray widths = "[";
    // CFF codes 3, 4 and 9 with advances 500, 600 and 250 give [3 [500 600] 9 [250]]. TrueType
    // codes have no gaps, so they form a single run from 1.
    for (size_t i = 0; i < font.uses.size(); ++i) {
        const std::uint32_t code = font.trueType ? static_cast<std::uint32_t>(i + 1) : font.subsetGlyphs[i];
        const bool follows = i > 0 && (font.trueType || code == font.subsetGlyphs[i - 1] + 1);
        if (!follows) {
            if (i > 0)
                widths += "] ";
            widths += QByteArray::number(code) + " [";
        } else {
            widths += ' ';
        }
        appendNumber(widths, font.uses[i].advance);
    }
    widths += "]]";
    // With /DW 0, a code missing from the widths does not move the text on.
    const int descendant = file.add("<< /Type /Font /Subtype /" +
                                    QByteArray(font.trueType ? "CIDFontType2" : "CIDFontType0") + " /BaseFont /" +
                                    name +
                                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                    " /FontDescriptor " + QByteArray::number(about) + " 0 R /DW 0 /W " + widths +
                                    entries + " >>");
    const int dictionary = file.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                    " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) +
                                    " 0 R] /ToUnicode " + QByteArray::number(unicode) + " 0 R >>");
    resources += " /F" + QByteArray::number(static_cast<qsizetype>(number)) + ' ' + QByteArray::number(dictionary) +
                 " 0 R";
}

// Writes one drawing for each use, at codes from 0 up, and an extra glyph "m" at the last code.
// The procedures, names and widths are built side by side and must agree on the codes.
void GlyphFonts::writeType3(FileObjects& file, const Font& font, QByteArray& resources, size_t number,
                            const EmojiPictures& pictures) const
{
    const FinalFace& face = faces_[font.face];
    const bool emoji = face.key == FaceKey{};
    QByteArray procedures = " /CharProcs <<";
    QByteArray names = " /Encoding << /Type /Encoding /Differences [0";
    QByteArray widths = " /Widths [";
    QByteArray images;
    QRectF box;
    for (size_t code = 0; code < font.uses.size(); ++code) {
        const GlyphUse& use = font.uses[code];
        QByteArray drawing;
        if (emoji) {
            // With no image to show, the glyph keeps its advance and draws nothing.
            const int image = pictures.imageObject(use.picture, file);
            const QByteArray imageName = "/I" + QByteArray::number(static_cast<qsizetype>(code));
            if (image > 0)
                images += ' ' + imageName + ' ' + QByteArray::number(image) + " 0 R";
            appendNumber(drawing, use.advance);
            // d0 lets the drawing bring its own colours, which a picture needs; the outlines use
            // d1.
            drawing += " 0 d0\n";
            if (image > 0) {
                // An image fills the unit square, so the matrix scales it to the box's width and
                // height and moves it to the box's corner.
                drawing += "q " + QByteArray::number(use.box.width()) + " 0 0 " + QByteArray::number(use.box.height()) +
                           ' ' + QByteArray::number(use.box.x()) + ' ' + QByteArray::number(use.box.y()) + " cm " +
                           imageName + " Do Q\n";
                box = box.united(QRectF(use.box));
            }
        } else {
            drawing = use.outline;
            box = box.united(use.ink);
        }
        const int object = file.reserve();
        file.setStream(object, {}, drawing);
        const QByteArray name = "/g" + QByteArray::number(static_cast<qsizetype>(code));
        procedures += ' ' + name + ' ' + QByteArray::number(object) + " 0 R";
        names += ' ' + name;
        appendNumber(widths, use.advance);
        widths += ' ';
    }
    {
        const int drawing = file.reserve();
        file.setStream(drawing, {}, "600 0 0 0 0 0 d1\n");
        procedures += " /m " + QByteArray::number(drawing) + " 0 R";
        // /Widths needs an entry for each code from 0 to 255: 90 uses are followed by 165 zeros
        // and the 600 of "m", 256 in all.
        for (size_t code = font.uses.size(); code < sizeCode; ++code)
            widths += "0 ";
        names += " " + QByteArray::number(sizeCode) + " /m";
        widths += "600 ";
    }
    const int unicode = file.reserve();
    // Code 255 gets no entry here, as the map covers just the uses.
    file.setStream(unicode, {}, unicodeMap(font.uses, 0, 2));
    QByteArray dictionary = "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [";
    // Rounded outwards so that the box still encloses all the ink. If nothing has ink, it comes
    // out as four zeros.
    for (const double v : {std::floor(box.left()), std::floor(box.top()), std::ceil(box.right()), std::ceil(box.bottom())}) {
        appendNumber(dictionary, v);
        dictionary += ' ';
    }
    const QByteArray name = "/Glyphs" + QByteArray::number(static_cast<qsizetype>(number));
    // The emoji face has no font to measure, so its ascent and descent are fixed.
    const FaceMetrics& metrics = emoji ? FaceMetrics{1000, 950, 250} : face.metrics;
    // descriptor() puts its own slash before the name, hence the one cut off here.
    dictionary += "]" + procedures + " >>" + names + "] >> /FirstChar 0 /LastChar " + QByteArray::number(sizeCode) +
                  widths + "] /Resources << /XObject <<" + images + " >> >> /ToUnicode " +
                  QByteArray::number(unicode) + " 0 R /FontDescriptor " +
                  QByteArray::number(file.add(descriptor(metrics, name.mid(1), {0, 0, 0, 0}, 1000, {}))) + " 0 R >>";
    resources += " /F" + QByteArray::number(static_cast<qsizetype>(number)) + ' ' +
                 QByteArray::number(file.add(std::move(dictionary))) + " 0 R";
}

}  // namespace ostrel::PDFRenderer
