/*
 * Builds test input from UTF-8 literals: one helper colours a text with its marks, and two others
 * turn lengths and positions into the UTF-16 units in which marks and ranges count.
 */
#pragma once

// Small coloured transcripts for the reading core's tests.

#include "app/readingcore/ColoredTranscript.h"

#include "ostrelkit/base/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

inline std::shared_ptr<const ColoredTranscript> colored(const std::string& text,
                                                        std::vector<Transcript::RedactedMark> redacted = {},
                                                        std::vector<Transcript::HighlightMark> flagged = {})
{
    const U16String u = toUtf16(text);
    return std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(u, redacted, flagged), nullptr,
                                                     std::string("chat-1"));
}

inline int64_t unitsOf(const std::string& text)
{
    return static_cast<int64_t>(toUtf16(text).size());
}

// The UTF-16 offset of the first `piece` in `text`.
inline int64_t offsetOf(const std::string& text, const std::string& piece)
{
    // If the piece is absent, find gives npos and the cast makes it -1, so a misspelt piece yields
    // a bad offset, not an error.
    return static_cast<int64_t>(toUtf16(text).find(toUtf16(piece)));
}

}  // namespace ostrel::test
