#include "app/style/VisibilityNotices.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ostrel {

VisibilityNotices::VisibilityNotices(Notice notice, std::function<bool()> listening, QObject* parent)
    : QObject(parent), notice_(std::move(notice)), listening_(std::move(listening))
{
}

void VisibilityNotices::install()
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    static const bool installed = [application] {
        application->installEventFilter(
            new VisibilityNotices(sendVisibleState, visibleStateHeard, application));
        return true;
    }();
    (void)installed;
}

bool VisibilityNotices::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A widget shown or hidden, itself or with its parent, is sent its own show or hide event
    // (a window minimised or restored is sent a spontaneous one, and stays visible). Tool tips
    // are left out, as Qt leaves them out of its own notices.
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->windowType() == Qt::ToolTip || !listening_())
        return false;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(watched))
        notice_(*accessible, type == QEvent::Show);
    return false;
}

}  // namespace ostrel
