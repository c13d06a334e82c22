/*
 * Keeps one process-wide flag, created on the first call to shared(), and signals when its value
 * changes.
 */
#include "app/model/DatabaseAccess.h"

namespace ostrel {

DatabaseAccess& DatabaseAccess::shared()
{
    static DatabaseAccess access;
    return access;
}

void DatabaseAccess::setNeeded(bool needed)
{
    if (needed_ == needed)
        return;
    // Stored before the signal, so a directly connected slot reads the new value.
    needed_ = needed;
    Q_EMIT neededChanged();
}

}  // namespace ostrel
