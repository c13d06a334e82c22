/*
 * Maps a text role to its fixed name and a stored number back to a chip style, two lookups that
 * keep no state.
 */
#include "app/readingcore/StyledText.h"

namespace ostrel {

std::string_view roleName(TextRole role)
{
    switch (role) {
    case TextRole::syntaxBody: return "syntaxBody";
    case TextRole::syntaxComment: return "syntaxComment";
    case TextRole::syntaxDayHeader: return "syntaxDayHeader";
    case TextRole::syntaxTime: return "syntaxTime";
    case TextRole::syntaxMe: return "syntaxMe";
    case TextRole::syntaxThem: return "syntaxThem";
    case TextRole::title: return "title";
    case TextRole::meta: return "meta";
    case TextRole::day: return "day";
    case TextRole::speakerMe: return "speakerMe";
    case TextRole::speakerThem: return "speakerThem";
    case TextRole::time: return "time";
    case TextRole::body: return "body";
    case TextRole::event: return "event";
    case TextRole::promptLabel: return "promptLabel";
    case TextRole::prompt: return "prompt";
    case TextRole::reaction: return "reaction";
    case TextRole::media: return "media";
    }
    // Reached only when the value matches no enumerator. The switch has no default, so a compiler
    // can warn when a new role lacks a name.
    return "body";
}

std::optional<ChipStyle> chipStyle(int64_t value)
{
    // The bounds are the lowest and highest ChipStyle values: 3 gives media, 0 and 4 give nothing.
    if (value >= 1 && value <= 3)
        return static_cast<ChipStyle>(value);
    return std::nullopt;
}

}  // namespace ostrel
