// Turning the open conversation into the payload: the scope render, the payload render and
// their publication.

#include "app/model/AppModel.h"

namespace ostrel {

std::optional<std::string> AppModel::renderedPromptBody() const
{
    if (!selectedPrompt_)
        return std::nullopt;
    return selectedPrompt_->filledBody(selectedIsGroup_, fillInTopic_);
}

void AppModel::recompute()
{
    ++renderCount_;
}

void AppModel::startPayloadRender()
{
    ++payloadRenderCount_;
}

}  // namespace ostrel
