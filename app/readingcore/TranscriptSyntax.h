#pragma once

// The kinds of the transcript's lines: day headers, header comments, message times and speakers.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"

#include <functional>
#include <vector>

namespace ostrel::TranscriptSyntax {

struct Tag {
    enum class Kind { speaker, dayHeader, comment, time };
    Kind kind = Kind::comment;
    bool isMe = false;  // for a speaker only

    static constexpr Tag speaker(bool isMe) { return {Kind::speaker, isMe}; }
    static constexpr Tag dayHeader() { return {Kind::dayHeader, false}; }
    static constexpr Tag comment() { return {Kind::comment, false}; }
    static constexpr Tag time() { return {Kind::time, false}; }
    bool operator==(const Tag&) const = default;
};

struct Run {
    UnitRange range;
    Tag tag;
    bool operator==(const Run&) const = default;
};

// The tagged runs of a payload, in text order.
std::vector<Run> runs(U16View text);

// The same runs handed to `visit` one by one, without collecting them.
void forEachRun(U16View text, const std::function<void(const Run&)>& visit);

}  // namespace ostrel::TranscriptSyntax
