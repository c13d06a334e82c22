#pragma once

// A popup is a window of its own, which the scheme and palette of the window it opens from do
// not reach: this one takes them as it opens (a menu before it fills its items), and again
// whenever that window's change while it is up (a new theme in Settings, a new appearance of
// the desktop).

class QWidget;

namespace ostrel::PopupScheme {

// `popup`'s opener is the window of its parent widget.
void followOpener(QWidget& popup);

}  // namespace ostrel::PopupScheme
