#pragma once

// The message record: one message as transcripts, detection and the timeline read it.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/extraction/Reaction.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One message as the rest of the system sees it: who said it, when, the text to show,
// its reactions and its state. A plain value built with designated initializers.
struct MessageRecord {
    // The message's states, one bit each. The text carries a matching note.
    class Flags {
    public:
        constexpr Flags() = default;
        constexpr explicit Flags(int64_t rawValue) : rawValue_(rawValue) {}
        constexpr Flags(std::initializer_list<Flags> members)
        {
            for (const Flags member : members)
                rawValue_ |= member.rawValue_;
        }

        static const Flags incomplete;    // only part of the body could be read
        static const Flags unreadable;    // no text could be read at all
        static const Flags unknownType;   // a row kind the reader does not know
        static const Flags notDelivered;  // the owner's message failed to send
        static const Flags scheduled;     // the owner's scheduled message, not sent yet
        static const Flags unsent;        // the sender unsent the whole message
        static const Flags partlyUnsent;  // the sender unsent part of the message

        constexpr int64_t rawValue() const { return rawValue_; }
        constexpr bool isEmpty() const { return rawValue_ == 0; }
        constexpr bool contains(Flags other) const { return (rawValue_ & other.rawValue_) == other.rawValue_; }
        constexpr void insert(Flags other) { rawValue_ |= other.rawValue_; }
        constexpr void remove(Flags other) { rawValue_ &= ~other.rawValue_; }
        constexpr Flags operator|(Flags other) const { return Flags(rawValue_ | other.rawValue_); }
        constexpr Flags operator&(Flags other) const { return Flags(rawValue_ & other.rawValue_); }
        constexpr bool operator==(const Flags&) const = default;

    private:
        int64_t rawValue_ = 0;
    };

    std::optional<std::string> guid;   // NULL guid: the message can carry no reactions
    Date date;                         // always a whole second
    std::string speaker;               // "Me", "Them", a participant's label or "Unknown sender"
    bool isTarget = false;             // sent by the other person of a one-to-one conversation
    std::optional<std::string> service;
    std::string text;                  // never empty
    bool hadAttachment = false;
    std::vector<Reaction> reactions;
    bool isInvisibleInk = false;
    Flags flags;

    bool operator==(const MessageRecord&) const = default;
};

inline constexpr MessageRecord::Flags MessageRecord::Flags::incomplete{1};
inline constexpr MessageRecord::Flags MessageRecord::Flags::unreadable{2};
inline constexpr MessageRecord::Flags MessageRecord::Flags::unknownType{4};
inline constexpr MessageRecord::Flags MessageRecord::Flags::notDelivered{8};
inline constexpr MessageRecord::Flags MessageRecord::Flags::scheduled{16};
inline constexpr MessageRecord::Flags MessageRecord::Flags::unsent{32};
inline constexpr MessageRecord::Flags MessageRecord::Flags::partlyUnsent{64};

}  // namespace ostrel
