/*
 * Registers a factory with Qt that hands out a screen reader interface for each timeline widget,
 * picked by the widget's class name. The interfaces keep no figures of their own: names, states
 * and actions are read from the widget or its panel at each query, so they follow the widget
 * without being told. TimelinePanel and DatesPopover work as a pair, one listing the popover as a
 * child and the other naming its owner as parent, so the tree can be walked both ways.
 * Installation has to come before Qt first asks for one of these interfaces, which is why widget
 * constructors call it.
 */
#include "app/timeline/TimelineAccessibility.h"

#include "app/timeline/ExactDatesPanel.h"
#include "app/timeline/RelationshipTimeline.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelinePointerLayer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ostrel {

namespace {

class TimelineButton : public QAccessibleWidget {
public:
    explicit TimelineButton(TimelinePointerLayer* layer)
        : QAccessibleWidget(layer, QAccessible::Button), layer_(layer)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return layer_->accessibleName();
        case QAccessible::Description:
            return layer_->accessibleDescription();
        case QAccessible::Value:
            // The summary is given as the value because increase and decrease alter it, while the
            // name says what the control is.
            return layer_->panel().summary();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    // Taking the keyboard is an action too: a screen reader moves there to use Left and Right.
    QStringList actionNames() const override
    {
        return {pressAction(), increaseAction(), decreaseAction(), setFocusAction()};
    }
    QString localizedActionDescription(const QString& name) const override
    {
        // Press is described by the panel's own hint; the other actions keep Qt's standard
        // descriptions.
        if (name == pressAction())
            return layer_->panel().hint();
        return QAccessibleWidget::localizedActionDescription(name);
    }
    // Press, increase and decrease go to the panel instead of being sent as mouse or key events.
    // Whatever else arrives, the focus action included, is left to the base class, so an action
    // added to actionNames() needs a branch here unless Qt already handles it.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            layer_->panel().defaultAction();
        else if (name == increaseAction())
            layer_->panel().adjust(TimelineGesture::Adjustment::increment);
        else if (name == decreaseAction())
            layer_->panel().adjust(TimelineGesture::Adjustment::decrement);
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TimelinePointerLayer* layer_;
};

class LimitLine : public QAccessibleWidget {
public:
    explicit LimitLine(QWidget* marker) : QAccessibleWidget(marker, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override
    {
        // The marker's accessible name is set from the chart's picture, which may hold an empty
        // one; the fixed words keep the line from being nameless.
        if (kind == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? QStringLiteral("AI limit") : widget()->accessibleName();
        // Other kinds stay empty, so nothing such as a tooltip is read after the name.
        return {};
    }
};

// A quick preset says its name and count, and whether it is the current scope.
class QuickPreset : public QAccessibleWidget {
public:
    explicit QuickPreset(QuickPresetButton* button) : QAccessibleWidget(button, QAccessible::Button), button_(button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button_->text();
        if (kind == QAccessible::Description)
            return button_->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        // Being the current scope is told through the selected flag, which has a meaning only
        // together with selectable. Pressed follows the mouse or key being down and is separate
        // from it.
        result.selectable = true;
        result.selected = button_->isCurrent();
        result.pressed = button_->isDown();
        return result;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button_->click();
    }

private:
    QuickPresetButton* button_;
};

// The timeline panel, with its exact-dates popover as its last child while it is open. A
// popup window is no child of the application in the tree, so without this its fields
// could be met only by following the keyboard focus, never found by looking.
class TimelinePanel : public QAccessibleWidget {
public:
    explicit TimelinePanel(RelationshipTimeline* timeline) : QAccessibleWidget(timeline) {}

    // The popover takes the index just past the ordinary children. With five of them and the
    // popover open the count is six and the popover is index 5; once it is hidden, index 5 is
    // gone. childCount(), child() and indexOfChild() must keep to this numbering together, or a
    // reader walking the tree loses its place.
    int childCount() const override { return QAccessibleWidget::childCount() + (popover() != nullptr ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        if (ExactDatesPanel* dates = popover(); dates != nullptr && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(dates);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compared by the widget behind the interface, so the answer does not depend on which
        // interface pointer is passed in. The null check has to come before object() is called.
        if (ExactDatesPanel* dates = popover(); dates != nullptr && child != nullptr && child->object() == dates)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // Asked afresh on each call rather than stored, so opening or hiding the popover changes the
    // tree at once. The result is null both when the timeline has no dates panel and when the
    // panel is hidden.
    ExactDatesPanel* popover() const
    {
        const auto* timeline = qobject_cast<RelationshipTimeline*>(widget());
        ExactDatesPanel* dates = timeline != nullptr ? timeline->datesPanel() : nullptr;
        return dates != nullptr && dates->isVisible() ? dates : nullptr;
    }
};

// The exact-dates popover: a dialog named by its heading, whose parent is the timeline that
// opened it rather than the application, which does not list popups.
class DatesPopover : public QAccessibleWidget {
public:
    explicit DatesPopover(ExactDatesPanel* panel) : QAccessibleWidget(panel, QAccessible::Dialog) {}

    QAccessibleInterface* parent() const override
    {
        // The owner is the widget the popover was constructed under; without one, Qt's usual
        // parent is the answer.
        if (QWidget* owner = widget()->parentWidget())
            return QAccessible::queryAccessibleInterface(owner);
        return QAccessibleWidget::parent();
    }
};

// Present in the tree but nameless and invisible, which screen readers skip.
class Hidden : public QAccessibleWidget {
public:
    explicit Hidden(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        // Starts from Qt's state and overrides two flags, so the remaining ones still describe the
        // real widget.
        QAccessible::State result = QAccessibleWidget::state();
        result.invisible = true;
        result.focusable = false;
        return result;
    }
};

// Qt calls this with an object's class name and, when that yields nothing, with the names of its
// base classes. The strings must therefore match the moc names, namespace included: renaming a
// class without its string here drops it back to Qt's default interface. Each cast relies on the
// name just compared.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::TimelinePointerLayer"))
        return new TimelineButton(static_cast<TimelinePointerLayer*>(object));
    if (className == QLatin1String("ostrel::TimelineLimitMarker"))
        return new LimitLine(static_cast<QWidget*>(object));
    if (className == QLatin1String("ostrel::QuickPresetButton"))
        return new QuickPreset(static_cast<QuickPresetButton*>(object));
    if (className == QLatin1String("ostrel::RelationshipTimeline"))
        return new TimelinePanel(static_cast<RelationshipTimeline*>(object));
    if (className == QLatin1String("ostrel::ExactDatesPanel"))
        return new DatesPopover(static_cast<ExactDatesPanel*>(object));
    if (className == QLatin1String("ostrel::TimelineAxis"))
        return new Hidden(static_cast<QWidget*>(object));
    // Null leaves the object to other factories and to Qt's own interfaces, which the rest of the
    // application depends on.
    return nullptr;
}

}  // namespace

void installTimelineAccessibility()
{
    // A local static runs its initialiser on the first call only, so each widget constructor can
    // call this function freely.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

}  // namespace ostrel
