// Feeds arbitrary bytes to the PDF writer's font subsetter as a font file. The first byte picks
// the face of a collection, the next three the glyphs asked for.

#include "app/documents/PDFRendererFontFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const unsigned index = data[0] % 4;
    const std::vector<std::uint32_t> glyphs{data[1], data[2], data[3]};
    const std::string_view file(reinterpret_cast<const char*>(data + 4), size - 4);
    const auto program = ostrel::PDFRenderer::subsetFont(file, index, glyphs);
    if (program && (program->glyphs.size() != glyphs.size() || program->data.empty() ||
                    program->postScriptName.empty()))
        __builtin_trap();
    return 0;
}
