#pragma once

// The token estimate of a payload and where it can go: pasted, as a file, or nowhere.

#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Where a measured payload can go: pasted as one message, handed over as a file, or
// nowhere because it is too long even as a file.
enum class Routing { paste, file, tooLong };

std::string_view rawValue(Routing routing);  // "paste", "file", "tooLong"

// The measurement of the open page's payload against the chosen plan.
struct TokenMeter {
    int64_t tokens = 0;        // token estimate of the payload
    int64_t window = 0;        // paste window of the chosen plan
    std::string targetLabel;   // "ChatGPT Free", or the bare name without a plan choice
    int64_t messageCount = 0;  // messages of the rendered scope
    int64_t apiWindow = 0;     // the target's context size for a file

    bool fitsPaste() const;
    Routing routing() const;

    bool operator==(const TokenMeter&) const = default;
};

// The paste limit of a window: the window × 0.92 in double precision, truncated.
int64_t pasteLimit(int64_t window);

// Tokens for a UTF-8 byte count: (bytes + 2) ÷ 3, truncating, so 0 bytes are 0 tokens and
// 1 to 3 bytes are 1.
int64_t tokenEstimate(int64_t utf8Bytes);

// The payload's tokens: the transcript, then, when the transcript is not empty and there is
// a prompt body, two line feeds and the body. Counted from the UTF-16 transcript without
// building the payload.
int64_t payloadTokens(U16View transcript, const std::optional<std::string>& promptBody);

// Where a payload of `tokens` goes for a plan `window` and a file limit `apiWindow`.
Routing routing(int64_t tokens, int64_t window, int64_t apiWindow);

// The token estimate of a text. The one implementation is the byte heuristic; the
// interface leaves room for a real tokenizer.
class TokenEstimator {
public:
    virtual ~TokenEstimator() = default;
    virtual int64_t tokens(std::string_view utf8) const = 0;
};

class HeuristicEstimator final : public TokenEstimator {
public:
    int64_t tokens(std::string_view utf8) const override;
};

}  // namespace ostrel
