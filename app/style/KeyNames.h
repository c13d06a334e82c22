#pragma once

// A key combination written as the desktop writes it: Qt's native text, with the Meta key
// called Super as GNOME and KDE call it.

#include <QKeySequence>
#include <QString>

namespace ostrel {

QString keyNames(const QKeySequence& keys);

}  // namespace ostrel
