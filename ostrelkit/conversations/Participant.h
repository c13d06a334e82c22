#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

// One member of a group conversation, former members included.
struct Participant {
    int64_t handleID = 0;            // the handle row that represents the member
    std::string identifier;          // a normalized handle, or "h" and a handle row id
    std::optional<std::string> label;  // the speaker label; absent without contact names
    std::set<int64_t> handleIDs;     // every handle row of the member; holds handleID
    std::string personKey;           // the same person across handles and services
    bool isFormer = false;           // no longer in any of the group's member lists

    // The ordinary member: `handleID` joins `handleIDs` and the person key is the identifier.
    Participant(int64_t handleID, std::string identifier, std::optional<std::string> label,
                std::set<int64_t> handleIDs, bool isFormer);

    // Every field as given (the group builder knows the person key already); `handleID`
    // still joins `handleIDs`, so that the set always holds it.
    static Participant withPersonKey(int64_t handleID, std::string identifier, std::optional<std::string> label,
                                     std::set<int64_t> handleIDs, std::string personKey, bool isFormer);

    // Texts compare in text order: canonically equal texts are equal.
    bool operator==(const Participant&) const;
};

}  // namespace ostrel
