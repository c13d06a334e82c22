#pragma once

// The views' pop-up menus: a menu is a window of its own, which its window's palette and
// scheme do not reach, so each takes them from the window it opens from as it opens and
// while it is open; its items' symbols are drawn in its ink; and a section of a menu is
// titled as the kit titles a group, not greyed like an item that is off.

class QAction;
class QMenu;
class QString;

namespace ostrel::PopupMenu {

// The menu opens in the palette and the scheme of its parent's window, and follows a change
// of them while it is open, its symbols drawn again in the new ink.
void followWindow(QMenu& menu);

// Adds an item with `symbol` beside its title, drawn in the menu's ink.
QAction* addSymbolItem(QMenu& menu, const QString& symbol, const QString& title);

// Adds a title over the items that follow; it takes no input.
QAction* addSectionTitle(QMenu& menu, const QString& title);

// The item a menu that has just opened stands on: its first checked item that can be picked
// (the current choice), else its first item that can be picked; none in a menu without one.
QAction* currentItem(const QMenu& menu);

// Puts the open menu on its current item, so that screen readers say where the keyboard is as
// the menu opens instead of after the first arrow key.
void standOnCurrent(QMenu& menu);

}  // namespace ostrel::PopupMenu
