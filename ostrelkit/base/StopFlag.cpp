#include "ostrelkit/base/StopFlag.h"

namespace ostrel {

StopFlag::StopFlag(std::shared_ptr<const StopFlag> parent, std::optional<TaskProbe> task)
    : parent_(std::move(parent)), task_(std::move(task))
{
    // A parent or task stopped already raises the flag here, before anyone reads it.
    if (parent_)
        raisedByParent_.emplace(parent_->token(), Raise{source_});
    if (task_)
        raisedByTask_.emplace(task_->token, Raise{source_});
}

}  // namespace ostrel
