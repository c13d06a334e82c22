#include "app/shell/LabelAnnouncer.h"

namespace ostrel {

void LabelAnnouncer::announce(const std::string& text)
{
    if (label_)
        label_->say(QString::fromStdString(text));
}

}  // namespace ostrel
