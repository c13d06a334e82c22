/*
 * Opens a real QMenu holding five kinds of row and reads it back through Qt's accessibility
 * interfaces, then calls menuItemAccessible() directly. spokenMenuRow is the way in: it starts
 * from the menu's interface and finds the row whose object is the wanted QAction. The kit's
 * accessibility goes in before the first query, because Qt keeps the interface it once made for an
 * object.
 */
#include "app/style/KitAccessibility.h"
#include "app/style/MenuItemAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

// The menu's items as a screen reader meets them, in order.
QAccessibleInterface* spokenMenuRow(QMenu& menu, const QAction* action)
{
    // A menu without an interface leaves the loop unentered, so the answer is null just as for an
    // action that has no row; callers assert on it before use.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&menu);
    for (int index = 0; spoken != nullptr && index < spoken->childCount(); ++index)
        if (QAccessibleInterface* item = spoken->child(index); item != nullptr && item->object() == action)
            return item;
    return nullptr;
}

// A menu's items read as Qt presents them (name without its mnemonic mark, role, state,
// action), with their keys as the menus draw them: Super where Qt would say Meta.
TEST(MenuItemAccessible, ItemsReadAsDrawnWithTheirKeysInTheDesktopsWords)
{
    installKitAccessibility();
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("&Open"));
    open->setShortcut(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_O));
    // "&&" is a literal ampersand and "&T" the mnemonic, so this title is read as "Show & Tell"
    // and, having no shortcut, gives Alt+T as its key.
    QAction* show = menu.addAction(QStringLiteral("Show && &Tell"));
    show->setCheckable(true);
    show->setChecked(true);
    QAction* divider = menu.addSeparator();
    QAction* off = menu.addAction(QStringLiteral("Off"));
    off->setEnabled(false);
    QMenu* more = menu.addMenu(QStringLiteral("More"));
    more->addAction(QStringLiteral("Inside"));
    // popup() returns at once, unlike exec(), so the test goes on with the menu open; the events
    // processed next let it settle before rows are asked for their state and rectangle.
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();

    QAccessibleInterface* item = spokenMenuRow(menu, open);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_EQ(item->text(QAccessible::Name).toStdString(), "Open");
    EXPECT_EQ(item->text(QAccessible::Accelerator).toStdString(), "Super+Shift+O");
    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_EQ(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_EQ(item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).join(u';').toStdString(),
              "Super+Shift+O");
    EXPECT_EQ(item->parent(), QAccessible::queryAccessibleInterface(&menu));
    EXPECT_FALSE(item->state().invisible);
    EXPECT_FALSE(item->state().disabled);
    EXPECT_FALSE(item->rect().isEmpty());
    QSignalSpy pressed(open, &QAction::triggered);
    // Nothing runs the event loop between this and the count, so the press has to trigger the
    // action before doAction() returns.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed.count(), 1);

    QAccessibleInterface* checked = spokenMenuRow(menu, show);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(QAccessible::Name).toStdString(), "Show & Tell");
    EXPECT_EQ(checked->text(QAccessible::Accelerator).toStdString(), "Alt+T") << "no shortcut: its mnemonic";
    EXPECT_TRUE(checked->state().checkable);
    EXPECT_TRUE(checked->state().checked);

    ASSERT_NE(spokenMenuRow(menu, divider), nullptr);
    EXPECT_EQ(spokenMenuRow(menu, divider)->role(), QAccessible::Separator);
    EXPECT_TRUE(spokenMenuRow(menu, divider)->actionInterface()->actionNames().isEmpty());

    QAccessibleInterface* disabled = spokenMenuRow(menu, off);
    ASSERT_NE(disabled, nullptr);
    EXPECT_TRUE(disabled->state().disabled);
    QSignalSpy ignored(off, &QAction::triggered);
    disabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(ignored.count(), 0) << "an item that is off does nothing";

    // A submenu's row is the QAction its QMenu hands out through menuAction(); its single child is
    // the QMenu itself, not the "Inside" item.
    QAccessibleInterface* submenu = spokenMenuRow(menu, more->menuAction());
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    ASSERT_EQ(submenu->childCount(), 1);
    EXPECT_EQ(submenu->child(0)->object(), more);
    EXPECT_EQ(submenu->indexOfChild(submenu->child(0)), 0);
    menu.hide();
}

// An action no menu holds gets none of these: Qt's own interface, if any, answers for it.
TEST(MenuItemAccessible, OnlyAnActionAMenuHoldsIsAnItem)
{
    QAction alone(QStringLiteral("Alone"));
    EXPECT_EQ(menuItemAccessible(QStringLiteral("QAction"), &alone), nullptr);
    QMenu menu;
    QAction* held = menu.addAction(QStringLiteral("Held"));
    // The class name decides as well as the object: the same held action offered as "QObject"
    // yields nothing.
    EXPECT_EQ(menuItemAccessible(QStringLiteral("QObject"), held), nullptr);
    QAccessibleInterface* made = menuItemAccessible(QStringLiteral("QAction"), held);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object(), held);
    // Made by a direct call, this interface is unknown to Qt's cache; registering it yields the id
    // by which it can be deleted.
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(made));
}

}  // namespace
}  // namespace ostrel
