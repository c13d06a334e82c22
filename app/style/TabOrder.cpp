/*
 * Walks a window's focus chain to list the Tab stops inside one widget, and links such a list in
 * behind another widget.
 */
#include "app/style/TabOrder.h"

#include <QWidget>

namespace ostrel {

QList<QWidget*> TabOrder::stops(const QWidget& holder, const QWidget* except)
{
    QList<QWidget*> found;
    QWidget* window = holder.window();
    // The focus chain is a ring, so the walk ends on coming back to the window.
    for (QWidget* each = window->nextInFocusChain(); each != nullptr && each != window; each = each->nextInFocusChain()) {
        if (!holder.isAncestorOf(each) || (except != nullptr && (each == except || except->isAncestorOf(each))))
            continue;
        if ((each->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            found.append(each);
    }
    return found;
}

void TabOrder::placeAfter(QWidget* before, const QWidget& part)
{
    if (before == nullptr || before->window() != part.window())
        return;
    QWidget* previous = before;
    // The list is complete before the first relink, so changing the chain cannot disturb the walk.
    for (QWidget* stop : stops(part)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

}  // namespace ostrel
