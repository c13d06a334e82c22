/*
 * Records a control as plain values instead of a pointer, then searches a page for a widget that
 * yields the same values. Both directions use the same two helpers, so a change to either affects
 * recording and matching alike. A changed name or group means no match.
 */
#include "app/reading/ControlMark.h"

#include <QAccessible>
#include <QWidget>

namespace ostrel {

namespace {

QString spokenName(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // Without a name set on the widget, its accessibility interface may still supply one, such as
    // a button's text.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return spoken != nullptr ? spoken->text(QAccessible::Name) : QString();
}

QStringList holdersOf(const QWidget* control, const QWidget* page)
{
    QStringList holders;
    for (const QWidget* each = control->parentWidget(); each != nullptr && each != page; each = each->parentWidget())
        if (!each->accessibleName().isEmpty())
            holders.append(each->accessibleName());
    return holders;
}

}  // namespace

std::optional<ControlMark> ControlMark::of(const QWidget* control, const QWidget* page)
{
    if (control == nullptr || page == nullptr || !page->isAncestorOf(control))
        return std::nullopt;
    QString name = spokenName(control);
    if (name.isEmpty())
        return std::nullopt;
    return ControlMark{control->metaObject()->className(), std::move(name), holdersOf(control, page)};
}

QWidget* ControlMark::find(const QWidget* page) const
{
    if (page == nullptr)
        return nullptr;
    // When several controls share a mark, the first in the order of findChildren wins.
    for (QWidget* each : page->findChildren<QWidget*>()) {
        if (each->metaObject()->className() != className || !each->isVisibleTo(page) || !each->isEnabled() ||
            !(each->focusPolicy() & Qt::TabFocus))
            continue;
        if (spokenName(each) == name && holdersOf(each, page) == holders)
            return each;
    }
    return nullptr;
}

}  // namespace ostrel
