#pragma once

// A UTF-16 text with the attribute runs the transcript's two views draw from.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/SecretCategory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// What a run of text looks like, by purpose; the view maps each role to its font and to a
// colour of the palette, so that the text follows light and dark without being rebuilt.
enum class TextRole : uint8_t {
    // The raw text.
    syntaxBody,
    syntaxComment,
    syntaxDayHeader,  // also the semibold header font
    syntaxTime,
    syntaxMe,
    syntaxThem,
    // The reading page.
    title,
    meta,
    day,
    speakerMe,
    speakerThem,
    time,
    body,
    event,
    promptLabel,
    prompt,
    reaction,
    media,
};

std::string_view roleName(TextRole role);

// The rounded backgrounds of the reading page.
enum class ChipStyle : uint8_t { flagged = 1, redacted = 2, media = 3 };

// The style of a chip from its stored number; any other number is no chip.
std::optional<ChipStyle> chipStyle(int64_t value);

struct StyledText {
    U16String text;
    Runs<TextRole> roles;
    Runs<ChipStyle> chips;
    Runs<std::string> links;
    Runs<std::string> tooltips;
    // The raw text's flagged spans (highlight background) with their category.
    Runs<SecretCategory> highlights;
    // The raw text's redacted marks: struck through in the secondary colour.
    Runs<bool> struck;
    // Units followed by the wide letter spacing that leaves room for a chip's padding.
    Runs<bool> wideKern;

    int64_t length() const { return static_cast<int64_t>(text.size()); }
    bool operator==(const StyledText&) const = default;
};

}  // namespace ostrel
