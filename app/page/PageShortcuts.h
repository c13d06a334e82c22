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
// The View menu's Find (Ctrl+F), Reading View (Ctrl+1), Raw Text (Ctrl+2) and Inspector
// (Ctrl+Alt+I), named by the page's toolbar.
QKeySequence find();
QKeySequence readingView();
QKeySequence rawText();
QKeySequence inspector();
QString text(const QKeySequence& keys);

}  // namespace ostrel::PageShortcuts
