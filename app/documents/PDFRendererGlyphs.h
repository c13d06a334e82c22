#pragma once

// The glyphs a PDF's pages show, gathered as they are drawn from every face the layout took them
// from, and written as Type 3 fonts whose glyphs are the faces' own outlines: a face of any kind
// (TrueType, CFF, a fallback face of another script) is shown the same way, and the file holds
// only the glyphs used, each once. A Type 3 font holds 256 glyphs, so a face may take several.

#include "app/documents/PDFRendererFile.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ostrel::PDFRenderer {

// Where a glyph is in the file's fonts: font `font`'s code `code`, and its advance in ems.
struct GlyphCode {
    int font = 0;
    std::uint8_t code = 0;
    double advance = 0;
};

// A face's size: its units to the em, and how far its lines reach above and below the baseline.
struct FaceMetrics {
    double unitsPerEm = 1000;
    double ascent = 800;
    double descent = 200;
};

// The glyphs of one render, shared by its threads.
class GlyphFonts {
public:
    struct Outline {
        QByteArray procedure;  // the glyph's drawing, in the face's units
        QRectF box;            // its ink, y up
        double advance = 0;    // in the face's units
        QString text;          // the characters the glyph stands for, when one maps to it
    };

    // The code of glyph `glyph` of the face named `face`, the glyph added from `made` when it is
    // new. Safe from several threads at once.
    GlyphCode add(const QString& face, const FaceMetrics& metrics, std::uint32_t glyph, Outline made);

    // The fonts as objects of `file`, and the font resources that name them ("/G0 5 0 R …").
    QByteArray write(FileObjects& file) const;

private:
    struct Face {
        FaceMetrics metrics;
        std::unordered_map<std::uint32_t, int> index;  // glyph to its place in `outlines`
        std::vector<Outline> outlines;
        std::vector<int> fonts;  // the file's font of each 256 outlines
    };

    mutable std::mutex mutex_;
    QHash<QString, int> faceIndex_;
    std::vector<Face> faces_;
    int fontCount_ = 0;
};

// One thread's way into a render's glyphs: it keeps the codes it has been given, so that a glyph
// drawn again costs a look into a table, and the fonts it met, which belong to its thread.
class GlyphCodes {
public:
    explicit GlyphCodes(GlyphFonts& shared) : shared_(shared) {}

    // The face `font` is set in, whatever its size; a face of no tables (the boxes drawn where
    // no font has a character) is not text, and its glyphs are drawn as shapes.
    int face(const QRawFont& font);
    bool isText(int face) const { return faces_[static_cast<size_t>(face)].text; }

    // The code of `glyph` of `face`; `characters`, the text it was set from, gives the glyph's
    // characters when it is new.
    GlyphCode code(int face, std::uint32_t glyph, QStringView characters)
    {
        Face& f = faces_[static_cast<size_t>(face)];
        if (glyph < f.codes.size() && f.known[glyph])
            return f.codes[glyph];
        return added(f, glyph, characters);
    }

private:
    struct Face {
        QString key;
        QRawFont outlines;  // at one unit of the glyphs' drawings per pixel
        FaceMetrics metrics;
        bool text = false;
        std::vector<GlyphCode> codes;
        std::vector<bool> known;
    };

    GlyphCode added(Face& face, std::uint32_t glyph, QStringView characters);

    GlyphFonts& shared_;
    QHash<QRawFont, int> byFont_;
    std::vector<Face> faces_;
};

}  // namespace ostrel::PDFRenderer
