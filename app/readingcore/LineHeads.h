#pragma once

// The time, speaker and event marks at the start of a transcript line, read by a direct scan
// that answers exactly as the patterns quoted below do under ICU's regular expressions.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <optional>

namespace ostrel::LineHeads {

// A message line's head: its time, its speaker label and where the head ends.
struct Head {
    IntRange time;
    IntRange speaker;
    int64_t end = 0;
    bool operator==(const Head&) const = default;
};

// `^(\d{1,2}:\d{2}) ([^:]+): ` over the line [from, to): the reading page's message head.
std::optional<Head> message(U16View text, int64_t from, int64_t to);

// `^(\d{1,2}:\d{2})\s+([^:]+):` over [from, to): the raw view's looser head, any white
// space after the time; it ends after the colon.
std::optional<Head> looseMessage(U16View text, int64_t from, int64_t to);

// `^(\d{1,2}:\d{2}) \u2014 ` over [from, to): an event line's time; the speaker is empty.
std::optional<Head> event(U16View text, int64_t from, int64_t to);

}  // namespace ostrel::LineHeads
