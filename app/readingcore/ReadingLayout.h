#pragma once

// The reading page's parser: cuts a payload into day-aligned chunks and turns each line
// into styled runs of made-up text or of payload ranges.

#include "app/readingcore/StyledText.h"

#include "ostrelkit/base/Text.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel::ReadingLayout {

enum class InlineRole { reaction, media };

// A range inside one body run, relative to the run's first unit.
struct Inline {
    UnitRange range;
    InlineRole role = InlineRole::media;
    bool operator==(const Inline&) const = default;
};

// Text the page makes up, or a range of the payload.
using Text = std::variant<U16String, UnitRange>;

struct Run {
    Text text;
    TextRole role = TextRole::body;  // one of the reading page's roles
    std::vector<Inline> inlines;
    bool operator==(const Run&) const = default;

    bool isOutput() const { return std::holds_alternative<UnitRange>(text); }
};

inline constexpr int64_t chunkThreshold = 65536;
inline constexpr int stopInterval = 256;

// The chunks of [0, limit): each after the first begins at a day line, each but the last
// holds more than `chunkThreshold` units.
std::vector<UnitRange> dayRanges(U16View text, int64_t limit);

// The runs of every line in `range`. `themName` stands in for the speaker label "Them";
// `stop` is asked every 256 counted lines and ends the walk early when it answers true.
std::vector<Run> lines(U16View text, UnitRange range, const std::optional<U16String>& themName,
                       const std::function<bool()>& stop);

// The same runs handed to `visit` one at a time as the walk makes them, without a list.
void forEachRun(U16View text, UnitRange range, const std::optional<U16String>& themName,
                const std::function<bool()>& stop, const std::function<void(Run&&)>& visit);

// The prompt that follows a transcript of `transcriptLength` units, or nothing.
std::vector<Run> prompt(U16View text, int64_t transcriptLength);

// The trailing reactions and the media tags of one body.
std::vector<Inline> inlines(U16View body);

}  // namespace ostrel::ReadingLayout
