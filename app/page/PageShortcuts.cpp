/*
 * Gives the key sequences as values, one function for each command, and turns a sequence into
 * display text through the style kit's keyNames. Nothing is registered or stored here; each call
 * builds its sequence afresh.
 */
#include "app/page/PageShortcuts.h"

#include "app/style/KeyNames.h"

namespace ostrel::PageShortcuts {

QKeySequence refresh()
{
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}

QKeySequence trimToFit()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T);
}

QKeySequence copyOrSave()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
}

QKeySequence find()
{
    return QKeySequence(Qt::CTRL | Qt::Key_F);
}

QKeySequence readingView()
{
    return QKeySequence(Qt::CTRL | Qt::Key_1);
}

QKeySequence rawText()
{
    return QKeySequence(Qt::CTRL | Qt::Key_2);
}

QKeySequence inspector()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I);
}

QString text(const QKeySequence& keys)
{
    return keyNames(keys);
}

}  // namespace ostrel::PageShortcuts
