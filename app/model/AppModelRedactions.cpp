// Redactions in the model: the saved redactions of the open conversation, the user's
// redact and unredact steps with their undo, and the review of flagged items.

#include "app/model/AppModel.h"

namespace ostrel {

void AppModel::installRedactions(std::shared_ptr<const RedactionStore::Messages> messages)
{
    setSelectedMessages(std::move(messages));
}

void AppModel::removeUndoActions() {}

}  // namespace ostrel
