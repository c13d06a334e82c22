#pragma once

// Which menu command a Mac key combination in the help, the tips and What's New stands
// for, so that those texts name the keys the command really has here.

#include "app/tour/HelpKeys.h"

namespace ostrel {

class MenuCommands;

namespace MenuHelpKeys {

// The keys of the command behind `macKeys` ("⇧⌘C"), as `menus` binds them; nothing for a
// combination no command has.
std::optional<QKeySequence> keysFor(const QString& macKeys, const MenuCommands& menus);
HelpKeys::Resolver resolver(const MenuCommands& menus);

}  // namespace MenuHelpKeys
}  // namespace ostrel
