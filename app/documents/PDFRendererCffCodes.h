#pragma once

// The codes a PDF's CIDFont shows the glyphs of a bare CFF table by: a glyph's CID in a CFF
// keyed by CID, which readers look up in the table's charset, and its number in one keyed by
// name. Reads font bytes from outside the program, every read checked against the table's end.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel::PDFRenderer {

// Each glyph's code in the CFF table `cff`, by glyph number, or nothing when the table cannot be
// read, or two of its glyphs share a CID.
std::optional<std::vector<std::uint32_t>> cffCodes(std::string_view cff);

}  // namespace ostrel::PDFRenderer
