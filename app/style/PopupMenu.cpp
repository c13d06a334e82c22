#include "app/style/PopupMenu.h"

#include "app/style/ColorScheme.h"
#include "app/style/SectionLabel.h"

#include <QMenu>
#include <QAction>
#include <QList>
#include <QWidgetAction>

namespace ostrel::PopupMenu {

void followWindow(QMenu& menu)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        const QWidget* from = menu.parentWidget();
        if (from == nullptr)
            return;
        setWindowColorScheme(&menu, colorSchemeOf(from));
        menu.setPalette(from->window()->palette());
    });
}

QAction* addSectionTitle(QMenu& menu, const QString& title)
{
    auto* action = new QWidgetAction(&menu);
    auto* label = new SectionLabel(title);
    // In line with the items' text, a little closer to the items it heads than to those above.
    label->setContentsMargins(12, 6, 12, 2);
    action->setDefaultWidget(label);
    action->setText(title);
    // A title is not picked: keys and the pointer pass over it.
    action->setEnabled(false);
    menu.addAction(action);
    return action;
}

QAction* currentItem(const QMenu& menu)
{
    const auto pickable = [](const QAction* action) {
        return action->isEnabled() && action->isVisible() && !action->isSeparator() &&
               qobject_cast<const QWidgetAction*>(action) == nullptr;
    };
    const QList<QAction*> items = menu.actions();
    for (QAction* action : items)
        if (pickable(action) && action->isChecked())
            return action;
    for (QAction* action : items)
        if (pickable(action))
            return action;
    return nullptr;
}

void standOnCurrent(QMenu& menu)
{
    if (QAction* current = currentItem(menu); current != nullptr && menu.isVisible())
        menu.setActiveAction(current);
}

}  // namespace ostrel::PopupMenu
