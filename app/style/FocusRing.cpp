/*
 * Walks Qt's focus chain once around from the holder, gathers the enabled, visible Tab stops among
 * its descendants, and moves focus one step with wrap-around.
 */
#include "app/style/FocusRing.h"

#include <QApplication>
#include <QList>
#include <QWidget>

namespace ostrel {

bool FocusRing::move(QWidget& holder, bool next)
{
    QList<QWidget*> stops;
    for (QWidget* each = holder.nextInFocusChain(); each != &holder; each = each->nextInFocusChain()) {
        if (!holder.isAncestorOf(each))
            continue;
        if ((each->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && each->isVisibleTo(&holder) && each->isEnabled())
            stops.append(each);
    }
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // Adding count - 1 steps back without going negative: with 3 stops, 0 goes to (0 + 2) % 3 = 2.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace ostrel
