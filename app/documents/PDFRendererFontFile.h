#pragma once

// A face's font file cut down to the glyphs a PDF shows (HarfBuzz's subsetter), with what the
// PDF's font descriptor says of it. Reads font bytes from outside the program: a file it cannot
// read or cut gives nothing, and the writer then draws that face's glyphs another way.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::PDFRenderer {

struct FontProgram {
    std::string data;                // the subset as an OpenType file; of CFF outlines, its CFF table
    bool trueType = true;            // glyf outlines; else CFF
    std::vector<std::uint32_t> glyphs;  // the number in the subset of each glyph asked for, in order
    // A CFF's: the code of each glyph asked for, its CID in a CFF keyed by CID, else its number.
    std::vector<std::uint32_t> codes;
    std::string postScriptName;      // fit for a PDF name, never empty
    double unitsPerEm = 1000;
    std::array<int, 4> box{};        // the face's box of all glyphs, in its units
};

// The glyphs `glyphs` of face `index` of the font file `file`, or nothing when the file is not
// a font HarfBuzz cuts into TrueType or CFF outlines, its CFF cannot be read, or a glyph is not
// the face's.
std::optional<FontProgram> subsetFont(std::string_view file, unsigned index, std::span<const std::uint32_t> glyphs);

// The same for the font file at `path`, or nothing when it cannot be read.
std::optional<FontProgram> subsetFontFile(const std::string& path, unsigned index,
                                          std::span<const std::uint32_t> glyphs);

}  // namespace ostrel::PDFRenderer
