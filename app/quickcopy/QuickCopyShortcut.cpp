/*
 * Derives each text from the one combination in keys(): the native text is split at every plus
 * sign into caps, and the spoken label joins those caps with spaces. Whether it works is one
 * process-wide flag.
 */
#include "app/quickcopy/QuickCopyShortcut.h"

#include "app/style/KeyNames.h"

#include <QKeySequence>

namespace ostrel {
namespace {

bool registered = true;

}  // namespace

QKeyCombination QuickCopyShortcut::keys()
{
    return QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_L);
}

QString QuickCopyShortcut::nativeText()
{
    return keyNames(QKeySequence(keys()));
}

QStringList QuickCopyShortcut::symbols()
{
    return nativeText().split(QLatin1Char('+'), Qt::SkipEmptyParts);
}

QString QuickCopyShortcut::spokenLabel()
{
    return symbols().join(QLatin1Char(' '));
}

bool QuickCopyShortcut::works()
{
    return registered;
}

void QuickCopyShortcut::setWorks(bool works)
{
    registered = works;
}

}  // namespace ostrel
