#pragma once

// One accepted reaction row, before reactions are netted.

#include <cstdint>
#include <string>

namespace ostrel {

// One accepted reaction row before netting.
struct RawReaction {
    int64_t dateNS = 0;         // nanoseconds after 2001-01-01 UTC; 0 when undated
    int64_t sequence = 0;       // the row's place in reading order; breaks date ties
    std::string targetGUID;     // the message reacted to
    int64_t part = 0;           // the part of that message; 0 when none is named
    std::string reactorKey;     // who reacted, with the reaction's family
    std::string reactorLabel;   // "Me", "Them", a participant's label or "Unknown sender"
    std::string emoji;
    bool isRemove = false;      // the removal of a tapback

    bool operator==(const RawReaction&) const = default;
};

}  // namespace ostrel
