/*
 * Answers the drag-out tile's questions from the model's current state, keeping nothing between
 * calls. The output gate, asked with the drag-out verb, decides readiness, and both the tooltip
 * and the payload follow that answer.
 */
#include "app/model/DragOutFile.h"

#include "app/model/AppModel.h"

namespace ostrel::DragOutFile {

bool ready(const AppModel& model)
{
    const OutputGate gate = model.outputGate(OutputGate::Verb::dragOut());
    return !gate.outputPending && !gate.saveBlock && gate.transcriptFlags == 0;
}

std::string hint(const AppModel& model)
{
    const auto& result = model.renderedResult();
    // Flagged spans are looked at before a pending render, so the review hint wins when both hold.
    if (result && !result->highlightMarks().empty())
        return std::string(reviewFirst);
    if (model.outputGate(OutputGate::Verb::dragOut()).outputPending)
        return std::string(updating);
    return std::string(dragIt);
}

std::string tooltip(const AppModel& model)
{
    return ready(model) ? std::string(readyTooltip) : hint(model);
}

std::string fileName(const AppModel& model)
{
    const std::string stem = ExportNaming::sanitize(model.exportNaming().shownTitle());
    // The limit counts bytes and the suffix is taken off first, so cutting a long title never
    // costs the extension. The 13-byte suffix leaves 242 of 255 bytes for the title.
    const size_t room = ExportNaming::maximumNameBytes - suffix.size();
    if (stem.size() <= room)
        return stem + std::string(suffix);
    const std::string kept = ExportNaming::fitted(stem, room);
    return (kept.empty() ? std::string("Conversation") : kept) + std::string(suffix);
}

std::string accessibleLabel(const AppModel& model)
{
    return "Transcript file, " + fileName(model);
}

std::optional<TranscriptFile> payload(const AppModel& model)
{
    if (!ready(model))
        return std::nullopt;
    return TranscriptFile{fileName(model), model.renderedTranscript()};
}

}  // namespace ostrel::DragOutFile
