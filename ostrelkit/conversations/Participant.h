#pragma once

// A group conversation's member, as a plain value.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

// One member of a group conversation, former members included. A plain value built with
// designated initializers, through `member` so that its invariants hold.
struct Participant {
    int64_t handleID = 0;            // the handle row that represents the member
    std::string identifier;          // a normalized handle, or "h" and a handle row id
    std::optional<std::string> label;  // the speaker label; absent without contact names
    std::set<int64_t> handleIDs;     // every handle row of the member; holds handleID
    std::string personKey;           // the same person across handles and services
    bool isFormer = false;           // no longer in any of the group's member lists

    // The member of these fields as every list keeps one: `handleID` joins `handleIDs`, so
    // that the set always holds it, and a member given no person key (the ordinary case)
    // gets its identifier as the key; the group builder, which knows the key, gives it.
    static Participant member(Participant fields);

    // Texts compare in text order: canonically equal texts are equal.
    bool operator==(const Participant&) const;
};

}  // namespace ostrel
