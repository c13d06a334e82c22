/*
 * Checks how forEachScalar walks UTF-8 text. The visits helper turns its callbacks into a list of
 * scalars with half-open byte ranges, and one table of well-formed and malformed texts is compared
 * with that list.
 */
#include "ostrelkit/base/Utf8Scalars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

struct Visit {
    char32_t scalar;
    size_t begin;
    size_t end;
    bool operator==(const Visit&) const = default;
};

std::vector<Visit> visits(std::string_view text)
{
    std::vector<Visit> all;
    forEachScalar(text, [&](char32_t scalar, size_t begin, size_t end) { all.push_back({scalar, begin, end}); });
    return all;
}

// Every byte is visited once, in order; malformed bytes come as U+FFFD over exactly the bytes
// that a copy must keep.
TEST(Utf8Scalars, ScalarsWithTheirBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<Visit> expected;
    };
    // How many U+FFFD come out depends on the bytes: E2 82 is a correct start of a three-byte
    // sequence, so it gives one visit over 1..3, while ED cannot be followed by A0, so each of
    // those three bytes gets its own.
    const Case cases[] = {
        {"empty", "", {}},
        {"one of each length", "a\u00E9\u20AC\U0001F600",
         {{U'a', 0, 1}, {U'\u00E9', 1, 3}, {U'\u20AC', 3, 6}, {U'\U0001F600', 6, 10}}},
        {"a lone continuation byte", "a\x80" "b", {{U'a', 0, 1}, {0xFFFD, 1, 2}, {U'b', 2, 3}}},
        {"a sequence cut short at the end", "x\xE2\x82", {{U'x', 0, 1}, {0xFFFD, 1, 3}}},
        {"an encoded surrogate", "\xED\xA0\x80", {{0xFFFD, 0, 1}, {0xFFFD, 1, 2}, {0xFFFD, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Visit> got = visits(c.text);
        // Stops here on a mismatch, because the loop indexes expected by the size of got.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.expected[i]) << "scalar " << i << ": U+" << std::hex << static_cast<uint32_t>(got[i].scalar)
                                             << " over " << std::dec << got[i].begin << ".." << got[i].end;
        }
    }
}

}  // namespace
}  // namespace ostrel
