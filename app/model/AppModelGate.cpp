// The model's side of the output gate: the facts of one kind of output, gathered from the
// model's state, and the sentences that refuse a copy or a save.

#include "app/model/AppModel.h"
#include "app/model/OutputGate.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {

bool AppModel::outputPending() const
{
    // A conversation just selected has no answer of its own on the page yet: what the page
    // shows is the previous one's.
    return isRenderingTranscript_ || (fillInDebounce_ && !fillInDebounce_->isCancelled()) ||
           (selectedID_ && detailFor_ != selectedID_);
}

OutputGate AppModel::outputGate(OutputGate::Verb verb) const
{
    OutputGate gate;
    gate.outputPending = outputPending();
    gate.preparingFile = isPreparingFile_;
    gate.transcriptFlags = renderedResult_ ? static_cast<int>(renderedResult_->highlightMarks().size()) : 0;
    if (verb.carriesPrompt())
        if (const std::optional<std::string> body = renderedPromptBody()) {
            // The prompt is judged as one message of the owner's, so the same rules apply.
            const MessageRecord prompt{.guid = "prompt",
                                       .date = Date::distantPast(),
                                       .speaker = "Me",
                                       .text = *body};
            gate.promptFlags = static_cast<int>(SecretDetector::detect(std::span(&prompt, 1), enabledDetectors_).size());
        }
    gate.copyBlock = copyBlockReason();
    gate.saveBlock = downloadBlockReason();
    return gate;
}

std::optional<std::string> AppModel::copyBlockReason() const
{
    if (!fillInReady())
        return std::string(Prompt::fillInTopicFirst);
    if (!meter_ || meter_->messageCount == 0)
        return "Pick a conversation with messages to copy.";
    if (meter_->tokens <= pasteLimit(meter_->window))
        return std::nullopt;
    return "Too big to paste into " + target_.name + ". Download it instead.";
}

std::optional<std::string> AppModel::downloadBlockReason() const
{
    if (!fillInReady())
        return std::string(Prompt::fillInTopicFirst);
    if (!fullRecords().empty() && meter_ && meter_->messageCount != 0)
        return std::nullopt;
    return "Pick a conversation with messages to download.";
}

}  // namespace ostrel
