// Copy, download and export of the open conversation, through the output gate.

#include "app/model/AppModel.h"

namespace ostrel {

void AppModel::runQueuedExport()
{
    queuedExport_.reset();
}

}  // namespace ostrel
