#include "ostrelkit/base/StopFlag.h"

namespace ostrel {

bool StopFlag::isSet() const
{
    for (const StopFlag* flag = this; flag != nullptr; flag = flag->parent_.get()) {
        {
            const std::lock_guard lock(flag->mutex_);
            if (flag->value_)
                return true;
        }
        if (flag->task_ && flag->task_->isCancelled())
            return true;
    }
    return false;
}

void StopFlag::raise()
{
    const std::lock_guard lock(mutex_);
    value_ = true;
}

}  // namespace ostrel
