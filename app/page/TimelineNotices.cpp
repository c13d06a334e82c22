/*
 * Keeps one notices object per window, as a direct child of the top-level widget, created when
 * first looked up.
 */
#include "app/page/TimelineNotices.h"

#include <QWidget>

namespace ostrel {

TimelineNotices& TimelineNotices::of(QWidget* widget)
{
    QWidget* top = widget->window();
    auto* found = top->findChild<TimelineNotices*>(QString(), Qt::FindDirectChildrenOnly);
    if (found == nullptr)
        found = new TimelineNotices(top);
    return *found;
}

}  // namespace ostrel
