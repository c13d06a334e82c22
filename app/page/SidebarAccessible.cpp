#include "app/page/SidebarAccessible.h"

#include "app/page/Sidebar.h"
#include "app/page/SparseBanner.h"

namespace ostrel {
namespace {

QAccessibleInterface* sidebarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::Sidebar"))
        if (auto* sidebar = qobject_cast<Sidebar*>(object))
            return new SidebarAccessible(sidebar);
    return nullptr;
}

}  // namespace

SidebarAccessible::SidebarAccessible(Sidebar* sidebar) : QAccessibleWidget(sidebar) {}

void SidebarAccessible::install()
{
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

int SidebarAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (card() != nullptr ? 1 : 0);
}

QAccessibleInterface* SidebarAccessible::child(int index) const
{
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    QWidget* banner = card();
    return index == own && banner != nullptr ? QAccessible::queryAccessibleInterface(banner) : nullptr;
}

int SidebarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    QWidget* banner = card();
    if (child != nullptr && banner != nullptr && child->object() == banner)
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}

}  // namespace ostrel
