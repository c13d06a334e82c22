#pragma once

// Reaction rows routed, netted and attached to the records they react to.

#include "ostrelkit/extraction/RawReaction.h"
#include "ostrelkit/extraction/Reaction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// Reaction rows: tapbacks added and removed, stickers placed on a message, poll votes.
// Pure functions; the tapback map is built once.
class Reactions {
public:
    // What a reaction row is, from its associated message type.
    class Kind {
    public:
        enum class Family { addedTapback, removedTapback, sticker, pollVote, unknown };

        static Kind added(int64_t type) { return Kind(Family::addedTapback, type); }
        static Kind removed(int64_t type) { return Kind(Family::removedTapback, type); }
        static Kind sticker() { return Kind(Family::sticker, 0); }
        static Kind pollVote() { return Kind(Family::pollVote, 0); }
        static Kind unknown() { return Kind(Family::unknown, 0); }

        Family family() const { return family_; }
        // The tapback type of an added or removed tapback (2000 to 2999).
        int64_t type() const { return type_; }

        bool operator==(const Kind&) const = default;

    private:
        Kind(Family family, int64_t type) : family_(family), type_(type) {}
        Family family_;
        int64_t type_;
    };

    struct Target {
        std::string guid;
        int64_t part = 0;
        bool operator==(const Target&) const = default;
    };

    Reactions() = delete;

    // "p:N/guid" targets part N, "p:guid" and "bp:guid" part 0 of guid, anything else is
    // the guid itself.
    static Target target(std::string_view reference);
    // The shown emoji of a tapback type: the fixed map, "sticker" for 2007, else the custom
    // emoji when there is one, else "•".
    static std::string emoji(int64_t base, const std::optional<std::string>& custom);
    // Tapback type to emoji, for the six classic tapbacks.
    static const std::map<int64_t, std::string>& tapback();
    // The reactions left when later adds replace earlier ones and removals cancel them,
    // each with its target guid, in order of first (surviving) add.
    static std::vector<std::pair<std::string, Reaction>> net(const std::vector<RawReaction>& raw);
};

}  // namespace ostrel
