/*
 * Measures a payload in tokens and decides where it can go. payloadTokens counts the transcript as
 * UTF-8 and leaves the rounding to tokenEstimate; routing then tries the paste limit before the
 * file limit.
 */
#include "ostrelkit/fit/TokenMeter.h"

namespace ostrel {

std::string_view rawValue(Routing routing)
{
    switch (routing) {
    case Routing::paste: return "paste";
    case Routing::file: return "file";
    case Routing::tooLong: return "tooLong";
    }
    return "tooLong";
}

int64_t pasteLimit(int64_t window)
{
    // A window of 16,000 gives a limit of 14,720.
    return static_cast<int64_t>(static_cast<double>(window) * 0.92);
}

int64_t tokenEstimate(int64_t utf8Bytes)
{
    return (utf8Bytes + 2) / 3;
}

int64_t payloadTokens(U16View transcript, const std::optional<std::string>& promptBody)
{
    auto bytes = static_cast<int64_t>(utf8ByteCount(transcript));
    if (!transcript.empty() && promptBody)
        bytes += 2 + static_cast<int64_t>(promptBody->size());
    return tokenEstimate(bytes);
}

Routing routing(int64_t tokens, int64_t window, int64_t apiWindow)
{
    if (tokens <= pasteLimit(window))
        return Routing::paste;
    // With a window of 16,000 and a file limit of 1,050,000, 20,000 tokens go as a file; a file
    // limit of 0 closes this route.
    if (apiWindow >= 1 && apiWindow >= tokens)
        return Routing::file;
    return Routing::tooLong;
}

bool TokenMeter::fitsPaste() const { return tokens <= pasteLimit(window); }

Routing TokenMeter::routing() const { return ostrel::routing(tokens, window, apiWindow); }

int64_t HeuristicEstimator::tokens(std::string_view utf8) const
{
    return tokenEstimate(static_cast<int64_t>(utf8.size()));
}

}  // namespace ostrel
