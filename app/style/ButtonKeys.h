#pragma once

// Return and Enter on a focused push button press that button, before any default button
// of its page or dialog takes the key: a user on "Back" goes back.

class QAbstractButton;

namespace ostrel {

namespace ButtonKeys {

// Makes `button` take Return and Enter while it has the keyboard: the key's shortcut
// override (so that no shortcut of the page fires) and the press itself, which clicks it.
// Ctrl+Return and the like stay the window's.
void install(QAbstractButton& button);

}  // namespace ButtonKeys

}  // namespace ostrel
