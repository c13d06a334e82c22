#include "app/tour/HelpTopicList.h"

#include <QFocusEvent>

namespace ostrel {

HelpTopicList::HelpTopicList(QWidget* parent)
    : QListWidget(parent), notify_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); })
{
}

// The list view's own handling tells screen readers the new row has the focus wherever the
// keyboard is; it is passed over, and the row is made current as any item view does.
void HelpTopicList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus())
        notifyCurrent();
}

void HelpTopicList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Qt tells screen readers of the list itself once this handler is done; the current row is
    // told after that, or a reader takes the list's notice for the newer one and drops the row's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                notifyCurrent();
        },
        Qt::QueuedConnection);
}

void HelpTopicList::notifyCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    notify_(event);
}

}  // namespace ostrel
