#pragma once

// The glyphs a PDF's pages show and the fonts that hold them. While lines are set, each part of
// the work keeps a table of the glyphs it used (`GlyphCodes`), and the lines' operators name
// glyphs by their place in that table. When every line is set, `GlyphFonts` gathers the tables
// into the file's fonts, in an order that depends only on the glyphs (so that the same document
// gives the same file), and each glyph of a table takes its font and code there: a face as a
// subset of its own TrueType or CFF outlines, or as a Type 3 font of them when its file cannot
// be cut; the emoji as Type 3 glyphs that paint their pictures. Every glyph's code is mapped in
// its font's ToUnicode map to the characters it stands for.

#include "app/documents/PDFRendererFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

namespace ostrel::PDFRenderer {

class EmojiPictures;
struct FontProgram;

// A face's size: its units to the em, and how far its lines reach above and below the baseline.
struct FaceMetrics {
    double unitsPerEm = 1000;
    double ascent = 800;
    double descent = 200;
};

// Where a face's glyphs come from: its font file and the face's index there (the names of a
// face of no file); an empty key is the emoji pictures'.
struct FaceKey {
    QString file;
    int index = 0;
    QString names;

    bool operator==(const FaceKey&) const = default;
    bool operator<(const FaceKey& other) const
    {
        return std::tie(file, index, names) < std::tie(other.file, other.index, other.names);
    }
};

// A glyph as the file shows it: glyph `glyph` of its face, read back as `text`; for an emoji,
// the picture's key and where it goes in the glyph's space (thousandths of an em, y up).
struct GlyphUse {
    QString picture;
    QRect box;
    std::uint32_t glyph = 0;
    QString text;
    double advance = 0;  // thousandths of an em
    // The glyph's outline as a Type 3 glyph's drawing and its ink (y up), for a face whose file
    // cannot be embedded; made where the face's font belongs, with the use.
    QByteArray outline;
    QRectF ink;

    std::weak_ordering operator<=>(const GlyphUse& other) const;
    bool operator==(const GlyphUse& other) const { return (*this <=> other) == 0; }
};

// The operators of a line name fonts and glyphs by marks in place of their names and codes: a
// byte of its own and three of a glyph's number in its table. `GlyphFonts::resolve` puts the
// names and codes in. A font's mark is followed by its size and "Tf"; a glyph's stands in a
// string of codes of a TJ array.
inline constexpr char fontMark = '\x01';
inline constexpr char codeMark = '\x02';

// The glyphs one part of a render used. Belongs to one thread at a time, as its fonts do.
class GlyphCodes {
public:
    // The face `font` is set in, whatever its size; a face of no tables (the boxes drawn where
    // no font has a character) is not text, and its glyphs are drawn as shapes.
    int face(const QRawFont& font);
    bool isText(int face) const { return faces_[static_cast<size_t>(face)].text; }
    // Whether the face is drawn bolder than its outlines, as the font engine makes a bold up
    // for a face that has none.
    bool isSyntheticBold(int face) const { return faces_[static_cast<size_t>(face)].syntheticBold; }

    // The number of `glyph` of `face`, read back as the first of `characters` that the face's
    // character map takes to that glyph alone (or as nothing).
    int code(int face, std::uint32_t glyph, QStringView characters)
    {
        Face& f = faces_[static_cast<size_t>(face)];
        if (glyph < f.natural.size() && f.natural[glyph] >= 0)
            return f.natural[glyph];
        return addedNatural(f, face, glyph, characters);
    }
    // The number of `glyph` of `face` read back as `text`, advancing `advance` thousandths of
    // an em (to the nearest).
    int code(int face, std::uint32_t glyph, const QString& text, double advance);
    // The number of an emoji's picture `picture` over `box`, advancing `advance`, read back as
    // `text`.
    int emoji(const QString& picture, const QRect& box, double advance, const QString& text);

    // The face of a glyph's number.
    int faceOf(int code) const { return uses_[static_cast<size_t>(code)].face; }
    // A glyph's advance in ems.
    double advance(int code) const { return uses_[static_cast<size_t>(code)].use.advance / 1000; }

    // Lets go of the fonts met, on the thread they belong to (a font engine's faces are its
    // thread's); the glyphs stay for `GlyphFonts`, and no number is asked for after.
    void releaseFonts();

private:
    friend class GlyphFonts;

    struct Face {
        FaceKey key;
        QRawFont outlines;  // at a thousand pixels to the em
        FaceMetrics metrics;
        bool text = false;
        bool syntheticBold = false;
        std::uint32_t space = 0;  // the face's space glyph, 0 for none
        double spaceAdvance = 0;
        std::vector<int> natural;  // by glyph, its number read back as its own character; -1 none
    };
    struct Use {
        int face = 0;
        GlyphUse use;
    };

    int addedNatural(Face& face, int index, std::uint32_t glyph, QStringView characters);
    int added(int face, GlyphUse use);

    QHash<QRawFont, int> byFont_;
    std::vector<Face> faces_;
    std::vector<Use> uses_;
    QHash<QString, int> byText_;  // the numbers of glyphs read back as given
    int emojiFace_ = -1;
};

// The fonts of one render, made from the tables of all its parts.
class GlyphFonts {
public:
    explicit GlyphFonts(std::span<const GlyphCodes* const> tables);

    // `operators` of table `table` with the marks replaced by font names and codes.
    void resolve(QByteArray& out, QByteArrayView operators, size_t table) const;

    // The fonts as objects of `file`, with the emoji's pictures, and the font resources that
    // name them ("/F0 5 0 R …").
    QByteArray write(FileObjects& file, const EmojiPictures& pictures) const;

private:
    struct Font {
        size_t face = 0;
        bool type3 = false;
        // By code, from 1 in a TrueType composite font, 0 in a Type 3; in a CFF one, in the
        // order of their codes.
        std::vector<GlyphUse> uses;
        // A composite font's: each use's glyph in the subset; in a CFF one, that glyph's code.
        std::vector<std::uint32_t> subsetGlyphs;
        QByteArray program;
        bool trueType = true;
        QByteArray name;
        std::array<int, 4> box{};
        double unitsPerEm = 1000;
    };
    struct FinalFace {
        FaceKey key;
        FaceMetrics metrics;
        std::uint32_t space = 0;
        double spaceAdvance = 0;
    };
    struct Resolved {
        int font = 0;
        std::uint16_t code = 0;
    };

    // Fonts of face `face`'s CFF subsets for `uses`, `first` the subset of all their glyphs, and
    // in `placed` each use's font and code; false when a subset cannot be made.
    bool addCff(size_t face, const std::vector<GlyphUse>& uses, FontProgram first, std::vector<Resolved>& placed);
    void addType3(size_t face, std::span<const GlyphUse> uses);
    void writeComposite(FileObjects& file, const Font& font, QByteArray& resources, size_t number) const;
    void writeType3(FileObjects& file, const Font& font, QByteArray& resources, size_t number,
                    const EmojiPictures& pictures) const;

    std::vector<FinalFace> faces_;
    std::vector<Font> fonts_;
    std::vector<std::vector<Resolved>> resolved_;  // by table, by number
};

}  // namespace ostrel::PDFRenderer
