#pragma once

// Checks that a text holds, or lacks, a piece, and on failure print the piece and the whole
// text searched: `EXPECT_TRUE(test::hasText(out, "Me: hi\n"))`.

#include "ostrelkit/base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ostrel::test {

namespace detail {

inline ::testing::AssertionResult textCheck(bool wanted, bool found, std::string_view text, std::string_view piece)
{
    if (found == wanted)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (wanted ? "the text lacks \"" : "the text holds \"") << piece
                                         << "\" (" << (wanted ? "must be found" : "must not be found")
                                         << "); the text searched:\n"
                                         << text;
}

}  // namespace detail

inline ::testing::AssertionResult hasText(std::string_view text, std::string_view piece)
{
    return detail::textCheck(true, text.find(piece) != std::string_view::npos, text, piece);
}

inline ::testing::AssertionResult lacksText(std::string_view text, std::string_view piece)
{
    return detail::textCheck(false, text.find(piece) != std::string_view::npos, text, piece);
}

// UTF-16 text is printed as UTF-8.
inline ::testing::AssertionResult hasText(U16View text, U16View piece)
{
    return detail::textCheck(true, text.find(piece) != U16View::npos, toUtf8(text), toUtf8(piece));
}

inline ::testing::AssertionResult lacksText(U16View text, U16View piece)
{
    return detail::textCheck(false, text.find(piece) != U16View::npos, toUtf8(text), toUtf8(piece));
}

}  // namespace ostrel::test
