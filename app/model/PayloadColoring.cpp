#include "app/model/PayloadColoring.h"

#include "app/readingcore/ColoredTranscript.h"

namespace ostrel {

std::shared_ptr<const ColoredTranscript> colorPayload(const std::string& payload,
                                                      std::shared_ptr<const Transcript::RenderResult> render,
                                                      const std::optional<std::string>& conversationID)
{
    static const std::vector<Transcript::RedactedMark> noRedactions;
    static const std::vector<Transcript::HighlightMark> noHighlights;
    const U16String text = toUtf16(payload);
    StyledText colored = TranscriptColorizer::colorize(text, render ? render->redactedMarks() : noRedactions,
                                                       render ? render->highlightMarks() : noHighlights);
    return std::make_shared<const ColoredTranscript>(std::move(colored), std::move(render), conversationID);
}

}  // namespace ostrel
