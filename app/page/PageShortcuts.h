#pragma once

// The menu commands' keys that the page's tooltips name, written as the desktop writes
// them; the page's own controls never bind them.

#include <QKeySequence>
#include <QString>

namespace ostrel::PageShortcuts {

// Refresh: Ctrl+R.
QKeySequence refresh();
// Trim to Fit: Ctrl+Alt+T is the desktops' terminal key, so Shift joins it.
QKeySequence trimToFit();
// Copy or Save for Upload, the Conversation menu's first command: Ctrl+Shift+C.
QKeySequence copyOrSave();
QString text(const QKeySequence& keys);

}  // namespace ostrel::PageShortcuts
