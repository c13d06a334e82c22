#pragma once

// The coloured form of a payload for the transcript view. The model holds it without
// knowing its insides; the reading view's Qt-free core makes it.

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class ColoredTranscript;

// The payload coloured with the render result's redacted and flagged marks (whose output
// positions lie in the transcript that starts the payload), tagged with its conversation.
// Runs off the main thread.
std::shared_ptr<const ColoredTranscript> colorPayload(const std::string& payload,
                                                      std::shared_ptr<const Transcript::RenderResult> render,
                                                      const std::optional<std::string>& conversationID);

}  // namespace ostrel
