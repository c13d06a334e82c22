#pragma once

// The operations and control titles the detail page hands the transcript view: redaction,
// unredaction, selection, scrolling and focus, all in transcript positions.

#include "app/readingcore/ColoredTranscript.h"

#include "ostrelkit/redaction/Redaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

struct TranscriptActions {
    std::function<void(UnitRange, std::shared_ptr<const ColoredTranscript>)> redact;
    std::function<void(UnitRange, std::shared_ptr<const ColoredTranscript>)> updateSelection;
    std::optional<std::string> redactButtonTitle;
    std::function<void()> redactSelection;
    std::optional<std::string> redactNote;
    std::optional<std::string> unredactButtonTitle;
    std::function<void()> unredactArmed;
    std::function<void(const Redaction&)> armUnredact;
    std::optional<UnitRange> scrollTarget;
    std::function<void()> consumeScrollTarget;
    std::function<void(double, bool)> scrolled;  // the offset, and whether the reader moved it
    std::function<void(bool)> keyboardFocus;
};

// The one floating control over the transcript, in order of preference.
enum class FloatingControl { none, redact, unredact, note, jumpToBottom };

inline FloatingControl floatingControl(const TranscriptActions& actions, bool showJumpToBottom)
{
    if (actions.redactButtonTitle)
        return FloatingControl::redact;
    if (actions.unredactButtonTitle)
        return FloatingControl::unredact;
    if (actions.redactNote)
        return FloatingControl::note;
    return showJumpToBottom ? FloatingControl::jumpToBottom : FloatingControl::none;
}

}  // namespace ostrel
