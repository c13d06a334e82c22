#pragma once

// App-message payloads read into the summary a transcript shows for a balloon.

#include "ostrelkit/archives/ArchiveValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// App messages (balloons drawn by an app: handwriting, polls, shared locations,
// payments, Check In and so on) keep their content in payload_data as a keyed archive.
// Transcripts show a short placeholder in square brackets instead. Nothing here fails:
// an unreadable payload reads as no fields, no poll or no votes.
class AppMessage {
public:
    struct PollOption {
        std::string id;
        std::string text;

        bool operator==(const PollOption&) const = default;
    };

    struct Poll {
        std::string title;
        std::vector<PollOption> options;

        bool operator==(const Poll&) const = default;
    };

    AppMessage() = delete;

    // The placeholder of an app message, or nothing when it gets none (link previews).
    static std::optional<std::string> token(std::string_view bundleId,
                                            std::optional<std::span<const uint8_t>> payload);
    static std::optional<Poll> poll(std::span<const uint8_t> payload);
    // The chosen option identifiers of a poll vote.
    static std::vector<std::string> votes(std::span<const uint8_t> payload);
    // The archive's root dictionary.
    static std::optional<ArchiveValue::Dictionary> fields(std::span<const uint8_t> payload);

    // One short line of a free text: no-break spaces become spaces, lines are joined with
    // "; ", the ends are trimmed and more than 200 characters are cut with "…".
    static std::optional<std::string> clean(const std::optional<std::string>& text);
    // The first of "ldtext", "AccessibilityLabel" and userInfo's "caption" that cleans to
    // a text.
    static std::optional<std::string> detail(const ArchiveValue::Dictionary& fields);
    // The JSON object carried by a poll payload's data URL.
    static std::optional<nlohmann::json> json(std::span<const uint8_t> payload);

    static constexpr size_t maxCleanCharacters = 200;
};

}  // namespace ostrel
