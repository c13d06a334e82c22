/*
 * Tests one code point against a fixed list of line breaks and separators, leaving the rest to
 * isSpaceOrTab.
 */
#include "ostrelkit/Extractor.h"
#include "ostrelkit/Text.h"

namespace ostrel {

bool Extractor::isPythonWhitespace(char32_t scalar)
{
    switch (scalar) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return isSpaceOrTab(scalar);
    }
}

}  // namespace ostrel
