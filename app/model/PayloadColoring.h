#pragma once

// The coloured form of a payload for the transcript view. The model holds it without
// knowing its insides; the reading view's Qt-free core makes it.

#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class ColoredTranscript;

// The payload coloured with the render result's redacted and flagged marks (whose output
// positions lie in the transcript that starts the payload), tagged with its conversation.
// A long payload is coloured in `pieces` runs of whole lines, none starting inside a mark,
// on `threads` (0: one per processor) and joined; the result is the same for any number.
// Runs off the main thread.
std::shared_ptr<const ColoredTranscript> colorPayload(U16String payload,
                                                      std::shared_ptr<const Transcript::RenderResult> render,
                                                      const std::optional<std::string>& conversationID,
                                                      size_t pieces = 1, unsigned threads = 1);

// Units of payload that make a piece worth colouring on its own.
inline constexpr size_t unitsPerColoredPiece = size_t{1} << 18;

}  // namespace ostrel
