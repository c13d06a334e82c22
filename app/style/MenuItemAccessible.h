#pragma once

// A menu's item as screen readers get it: as Qt presents it (its title, role, state, press
// or open action and place), with its keys written as the menus draw them, Super where Qt
// would say Meta, so that what is heard matches what is read.

class QAccessibleInterface;
class QObject;
class QString;

namespace ostrel {

// The factory of these items: an interface for an action that a menu or a menu bar holds,
// none for any other object.
QAccessibleInterface* menuItemAccessible(const QString& className, QObject* object);

}  // namespace ostrel
