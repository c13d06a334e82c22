#include "app/shell/WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ostrel {

namespace {

// The application's top-level windows as Qt lists them, with the popups on screen among them.
class WindowsAndPopups : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(windows().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QObjectList found = windows();
        return index >= 0 && index < found.size() ? QAccessible::queryAccessibleInterface(found.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr ? static_cast<int>(windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList windows()
    {
        QObjectList found;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            const Qt::WindowType type = window->type();
            // A closed popup is kept for its next showing; only an open one is there to read.
            if (type == Qt::Desktop || (type == Qt::Popup && !window->isVisible()))
                continue;
            if (QAccessibleInterface* root = window->accessibleRoot(); root != nullptr && root->object() != nullptr)
                found.append(root->object());
        }
        return found;
    }
};

QAccessibleInterface* windowAccessible(const QString& key, QObject* object)
{
    if (object == qApp)
        return new WindowsAndPopups;
    // Only where Qt would take the widget for a plain container: its own kinds of window
    // (main windows, dialogs, menus) keep the interfaces it gives them.
    if (key != QLatin1String("QWidget") && key != QLatin1String("QFrame"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow())
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool: return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Popup: return new QAccessibleWidget(widget, QAccessible::Dialog);
    default: return nullptr;
    }
}

// Qt tells screen readers a widget window's activation each time its platform window gains or
// loses the keyboard, with the widget's own active state. A popup (a menu, the composer, the
// exact dates) takes the platform window's keyboard while its window stays the active one, so
// opening or closing it tells readers that window was activated again; Orca then leaves the
// dialog it reads for the window and speaks its title, as if the dialog had closed. Here the
// activation is told when it changes, and only then.
class ActivationNotices final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && watched->isWindowType() &&
            watched->inherits("QWidgetWindow"))
            return true;  // the widget window's own notice; nothing else handles it here
        if (type == QEvent::ActivationChange && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                QAccessible::State changed;
                changed.active = true;
                QAccessibleStateChangeEvent notice(widget, changed);
                QAccessible::updateAccessibility(&notice);
            }
        }
        return false;
    }
};

}  // namespace

void installWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    (void)installed;
    static QPointer<ActivationNotices> notices;
    if (notices == nullptr && qApp != nullptr) {
        notices = new ActivationNotices(qApp);
        qApp->installEventFilter(notices);
    }
}

}  // namespace ostrel
