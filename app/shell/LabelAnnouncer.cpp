#include "app/shell/LabelAnnouncer.h"

#include <QAccessible>

namespace ostrel {

void LabelAnnouncer::announce(const std::string& text)
{
    if (!label_)
        return;
    label_->setText(QString::fromStdString(text));
    // Qt has no announcement event; a name change of the label is what readers follow.
    QAccessibleEvent event(label_.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ostrel
