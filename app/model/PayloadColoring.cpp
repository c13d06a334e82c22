#include "app/model/PayloadColoring.h"

namespace ostrel {

std::shared_ptr<const ColoredTranscript> colorPayload(const std::string& /*payload*/,
                                                      std::shared_ptr<const Transcript::RenderResult> /*render*/,
                                                      const std::optional<std::string>& /*conversationID*/)
{
    // The reading view supplies the colourizer; without it the page shows the plain payload.
    return nullptr;
}

}  // namespace ostrel
