#pragma once

// The place the main window reopens at the next launch: a conversation of the current
// list with its date preset and custom range. The conversation is kept only as a keyed
// digest of its id, under a key bound to this computer that is never stored.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/platform/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct LastPlace {
    std::string conversation;  // the id found in the current list
    DatePreset preset = DatePreset::all;
    std::optional<DateRange> customRange;  // only with the custom preset

    bool operator==(const LastPlace&) const = default;
};

class LastPlaceStore {
public:
    using Key = std::array<uint8_t, 32>;

    static constexpr std::string_view conversationKey = "restore.conversation";
    static constexpr std::string_view presetKey = "restore.preset";
    static constexpr std::string_view rangeStartKey = "restore.rangeStart";
    static constexpr std::string_view rangeEndKey = "restore.rangeEnd";

    LastPlaceStore(Settings& defaults, Key key) : defaults_(&defaults), key_(key) {}

    // Nothing for the conversation forgets the place.
    void save(const std::optional<std::string>& conversationID, DatePreset preset,
              const std::optional<DateRange>& customRange);
    // The stored place among `conversations`: by id, then by "chat:" and a chat key, then
    // by a former id, each pass in list order.
    std::optional<LastPlace> restore(const std::vector<Conversation>& conversations) const;
    void forget();

    // HMAC-SHA256 of the text's UTF-8 bytes under the key, as 64 lower-case hex digits.
    std::string digest(std::string_view text) const;

private:
    Settings* defaults_;
    Key key_;
};

}  // namespace ostrel
