#pragma once

// What screen readers meet as the application's windows. Qt speaks of a window made from a
// plain widget (Settings, Help, the Quick Copy panel) as a nameless "filler", and leaves every
// popup (its menus, the composer, the download confirmation) out of the application's children,
// so none of them could be found by walking the tree. Here such a window is a frame, or a
// dialog when it is a dialog or a popup, named by its title; and a popup is among the
// application's children while it is on screen, as the application's other windows are.

namespace ostrel {

// Installs the factory once, and the notices of window activation once the application
// exists; the application does so before any window's interface is asked.
void installWindowAccessibility();

}  // namespace ostrel
