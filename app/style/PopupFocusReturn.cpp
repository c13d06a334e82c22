/*
 * Filters the application's events down to focus that returns from a popup, and hands a matching
 * accessibility event to the callback.
 */
#include "app/style/PopupFocusReturn.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace ostrel {

PopupFocusReturn::PopupFocusReturn(Tell tell, QObject* parent) : QObject(parent), tell_(std::move(tell)) {}

void PopupFocusReturn::install()
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    // The initialiser runs once, so repeated calls add no second filter; a call before the
    // application exists returns above without using it up.
    static const bool installed = [application] {
        application->installEventFilter(new PopupFocusReturn(
            [](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }, application));
        return true;
    }();
    (void)installed;
}

bool PopupFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
        return false;
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only the control that has the keyboard now, and not one inside another popup.
    if (widget != QApplication::focusWidget() || (widget->window()->windowType() & Qt::Popup) == Qt::Popup)
        return false;
    // Lives on the stack, so the callback must not keep its address.
    QAccessibleEvent back(widget, QAccessible::Focus);
    tell_(back);
    // The widget still receives its focus event.
    return false;
}

}  // namespace ostrel
