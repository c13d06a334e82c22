#pragma once

// Tab and Shift+Tab going round the controls of one widget (a card, a popover) and never
// leaving it, for widgets that hold the keyboard while they are up.

class QWidget;

namespace ostrel {

namespace FocusRing {

// Moves the keyboard to the next (or previous) Tab stop inside `holder`, in the window's Tab
// order, from the last one back to the first; false when `holder` has no stop to take it.
bool move(QWidget& holder, bool next);

}  // namespace FocusRing

}  // namespace ostrel
