/*
 * Gives screen readers a tree that differs from the widget tree: a visible card is spliced in at
 * the list's place, and the list and the children after it move up by one. The count, the lookup
 * by index and the lookup by child all ask the same two helpers whether a card shows and where it
 * goes, so their answers must change together. The card's own interface keeps the other half of
 * the link by naming the sidebar as its parent.
 */
#include "app/page/SidebarAccessible.h"

#include "app/page/Sidebar.h"
#include "app/page/SparseBanner.h"

#include <QListView>

namespace ostrel {
namespace {

Sidebar* sidebarAbove(const QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* sidebar = qobject_cast<Sidebar*>(up))
            return sidebar;
    return nullptr;
}

// The card inside a sidebar's list: a child of the sidebar, as the sidebar lists it.
class CardAccessible final : public QAccessibleWidget {
public:
    explicit CardAccessible(SparseBanner* card) : QAccessibleWidget(card, QAccessible::Grouping) {}

    QAccessibleInterface* parent() const override
    {
        if (Sidebar* sidebar = sidebarAbove(widget()))
            return QAccessible::queryAccessibleInterface(sidebar);
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* sidebarFactory(const QString& className, QObject* object)
{
    // Qt asks with the class names up an object's inheritance chain, so a null answer here leaves
    // the object to other factories or to a base class.
    if (className == QLatin1String("ostrel::Sidebar"))
        if (auto* sidebar = qobject_cast<Sidebar*>(object))
            return new SidebarAccessible(sidebar);
    if (className == QLatin1String("ostrel::SparseBanner"))
        if (auto* card = qobject_cast<SparseBanner*>(object))
            return new CardAccessible(card);
    return nullptr;
}

}  // namespace

SidebarAccessible::SidebarAccessible(Sidebar* sidebar) : QAccessibleWidget(sidebar) {}

void SidebarAccessible::install()
{
    // The initialiser of the static runs on the first call alone.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarFactory);
        return true;
    }();
    (void)installed;
}

QWidget* SidebarAccessible::card() const
{
    QWidget* banner = static_cast<Sidebar*>(widget())->banner();
    return banner != nullptr && banner->isVisible() ? banner : nullptr;
}

int SidebarAccessible::cardPlace() const
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(static_cast<Sidebar*>(widget())->list());
    // The base class is asked by name: this class's own indexOfChild() calls cardPlace() and would
    // recurse. If the list isn't found, the card goes last.
    const int place = list != nullptr ? QAccessibleWidget::indexOfChild(list) : -1;
    return place >= 0 ? place : QAccessibleWidget::childCount();
}

int SidebarAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (card() != nullptr ? 1 : 0);
}

QAccessibleInterface* SidebarAccessible::child(int index) const
{
    QWidget* banner = card();
    if (banner == nullptr)
        return QAccessibleWidget::child(index);
    const int place = cardPlace();
    if (index == place)
        return QAccessible::queryAccessibleInterface(banner);
    // With the list at place 2, index 2 is the card, index 3 becomes the base's 2, and index 1
    // stays 1.
    return QAccessibleWidget::child(index > place ? index - 1 : index);
}

int SidebarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    QWidget* banner = card();
    if (banner == nullptr)
        return QAccessibleWidget::indexOfChild(child);
    const int place = cardPlace();
    if (child != nullptr && child->object() == banner)
        return place;
    const int own = QAccessibleWidget::indexOfChild(child);
    // A child that isn't found stays -1, since the place is never negative.
    return own >= place ? own + 1 : own;
}

}  // namespace ostrel
