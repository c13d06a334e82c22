// The codes of a CFF table's glyphs: their numbers in a table keyed by name, their CIDs from
// each form of charset in one keyed by CID, and nothing from a table that cannot be read.

#include "app/documents/PDFRendererCffCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace ostrel::PDFRenderer;

namespace {

std::string cffBytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (const unsigned v : values)
        out += static_cast<char>(v);
    return out;
}

// The operand `value` in five bytes.
std::string integerOperand(std::uint32_t value)
{
    return cffBytes({29, value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF});
}

// A CFF table of `glyphs` glyphs, keyed by CID when `cid` is, its charset `charset` at its end
// (or its charset's offset `charsetAt`).
std::string cffTable(bool cid, const std::string& charset, unsigned glyphs, std::optional<std::uint32_t> charsetAt = {})
{
    const std::string header = cffBytes({1, 0, 4, 1});
    const std::string names = cffBytes({0, 1, 1, 1, 2}) + "A";
    // A real number's operand (0.5) and a two-byte operator before the entries read.
    std::string dict = cffBytes({0x1E, 0x0A, 0x5F, 12, 7});
    if (cid)
        dict += cffBytes({139, 140, 139, 12, 30});
    std::string charStrings = cffBytes({glyphs >> 8, glyphs & 0xFF, 2});
    for (unsigned g = 0; g <= glyphs; ++g)
        charStrings += cffBytes({(1 + g) >> 8, (1 + g) & 0xFF});
    charStrings += std::string(glyphs, '\x0E');
    const size_t charStringsAt = header.size() + names.size() + 5 + dict.size() + 12;
    const auto charsetStart = static_cast<std::uint32_t>(charStringsAt + charStrings.size());
    dict += integerOperand(charsetAt.value_or(charsetStart)) + cffBytes({15});
    dict += integerOperand(static_cast<std::uint32_t>(charStringsAt)) + cffBytes({17});
    const std::string dicts = cffBytes({0, 1, 1, 1, 1 + static_cast<unsigned>(dict.size())}) + dict;
    return header + names + dicts + charStrings + charset;
}

// 0, then `count` CIDs from `first`.
std::vector<std::uint32_t> cidRun(std::uint32_t first, std::uint32_t count)
{
    std::vector<std::uint32_t> codes{0};
    for (std::uint32_t k = 0; k < count; ++k)
        codes.push_back(first + k);
    return codes;
}

struct CodesCase {
    const char* what;
    std::string cff;
    std::optional<std::vector<std::uint32_t>> codes;
};

TEST(PDFRendererCffCodes, AreTheGlyphsNumbersOrTheirCidsFromEachFormOfCharset)
{
    const std::vector<CodesCase> cases{
        {"keyed by name", cffTable(false, cffBytes({0, 0, 5, 0, 6, 0, 7}), 4), {{0, 1, 2, 3}}},
        {"keyed by name, a predefined charset", cffTable(false, "", 3, 0), {{0, 1, 2}}},
        {"format 0", cffTable(true, cffBytes({0, 0, 9, 0, 3, 1, 44}), 4), {{0, 9, 3, 300}}},
        {"format 1", cffTable(true, cffBytes({1, 0, 10, 1, 1, 244, 0}), 4), {{0, 10, 11, 500}}},
        {"format 1, its last range past the glyphs", cffTable(true, cffBytes({1, 0, 7, 10}), 3), {{0, 7, 8}}},
        {"format 2", cffTable(true, cffBytes({2, 3, 232, 1, 44}), 302), cidRun(1000, 301)},
        {"format 2, short", cffTable(true, cffBytes({2, 3, 232, 0, 2}), 4), {{0, 1000, 1001, 1002}}},
        {"a charset short of the glyphs", cffTable(true, cffBytes({0, 0, 9, 0, 3}), 4), std::nullopt},
        {"ranges short of the glyphs", cffTable(true, cffBytes({1, 0, 9, 1}), 4), std::nullopt},
        {"a range cut short", cffTable(true, cffBytes({2, 0, 9, 0}), 4), std::nullopt},
        {"format 3", cffTable(true, cffBytes({3, 0, 9, 0, 2}), 4), std::nullopt},
        {"two glyphs of one CID", cffTable(true, cffBytes({0, 0, 9, 0, 9, 0, 3}), 4), std::nullopt},
        {"a glyph of CID 0", cffTable(true, cffBytes({0, 0, 0}), 2), std::nullopt},
        {"a range past the last CID", cffTable(true, cffBytes({1, 255, 255, 1}), 3), std::nullopt},
        {"keyed by CID, a predefined charset", cffTable(true, "", 3, 0), std::nullopt},
        {"a charset past the end", cffTable(true, "", 3, 60000), std::nullopt},
        {"no glyphs", cffTable(true, cffBytes({0}), 0), std::nullopt},
        {"not a CFF table", "OTTO" + cffTable(false, "", 2), std::nullopt},
    };
    for (const CodesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cffCodes(c.cff), c.codes);
    }
}

TEST(PDFRendererCffCodes, AreNothingFromAnyCutOfATable)
{
    // A table keyed by name ends in its CharStrings INDEX, one keyed by CID in its charset.
    for (const bool cid : {false, true}) {
        const std::string cff = cid ? cffTable(true, cffBytes({1, 0, 10, 1, 1, 244, 0}), 4) : cffTable(false, "", 4, 0);
        const std::vector<std::uint32_t> codes = cid ? std::vector<std::uint32_t>{0, 10, 11, 500} : cidRun(1, 3);
        ASSERT_EQ(cffCodes(cff), codes);
        for (size_t length = 0; length < cff.size(); ++length)
            EXPECT_FALSE(cffCodes(cff.substr(0, length))) << cid << " " << length;
    }
}

}  // namespace
