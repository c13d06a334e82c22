/*
 * Keeps the marks as dynamic properties on the widgets themselves, so there is no list to clean up
 * when a view goes. Marking writes a name and a rising order number; a lookup walks the window's
 * widget tree afresh, skips what is not visible and keeps the highest order for each name. The
 * maps returned hold plain pointers, good only while those views live.
 */
#include "app/tourcore/TourAnchors.h"

#include <QVariant>
#include <QWidget>

namespace ostrel {

namespace {

constexpr const char* tourKey = "ostrelTourTarget";
constexpr const char* tipKey = "ostrelTip";
constexpr const char* tipEdgeKey = "ostrelTipEdge";
constexpr const char* tipClearKey = "ostrelTipClearOf";
// The order of marking: when two views hold the same name, the later mark wins whatever
// the order of the widget tree.
constexpr const char* orderKey = "ostrelMarkOrder";

// Starts at 1, so a marked view ranks above the 0 that a missing order property reads as. Tour and
// tip marks draw on the same count.
qulonglong nextOrder()
{
    static qulonglong order = 0;
    return ++order;
}

template <class Visit>
void eachMarked(QWidget* window, const char* key, Visit visit)
{
    if (window == nullptr)
        return;
    QList<QWidget*> views = window->findChildren<QWidget*>();
    // findChildren leaves out the window itself, which may carry a mark too.
    views.prepend(window);
    for (QWidget* view : views) {
        const QVariant name = view->property(key);
        // isVisible is also false when a parent is hidden, so marks on a hidden page drop out.
        if (!name.isValid() || !view->isVisible())
            continue;
        visit(view, name, view->property(orderKey).toULongLong());
    }
}

}  // namespace

void tourTarget(QWidget* view, TourTarget target)
{
    if (view == nullptr)
        return;
    view->setProperty(tourKey, tourTargetName(target));
    view->setProperty(orderKey, nextOrder());
}

void ostrelTip(QWidget* view, const QString& tip, const QString& edge, QWidget* clearOf)
{
    if (view == nullptr)
        return;
    view->setProperty(tipKey, tip);
    view->setProperty(tipEdgeKey, edge);
    // A view around `view`: it outlives the mark, which goes with `view`.
    view->setProperty(tipClearKey, QVariant::fromValue(static_cast<QObject*>(clearOf)));
    view->setProperty(orderKey, nextOrder());
}

namespace TourAnchors {

std::map<TourTarget, QWidget*> targets(QWidget* window)
{
    std::map<TourTarget, QWidget*> found;
    std::map<TourTarget, qulonglong> orders;
    eachMarked(window, tourKey, [&](QWidget* view, const QVariant& name, qulonglong order) {
        const std::optional<TourTarget> target = tourTargetNamed(name.toString());
        // With order 7 already kept, a view of order 4 is passed over and one of order 9 takes its
        // place.
        if (!target || (orders.contains(*target) && orders[*target] > order))
            return;
        orders[*target] = order;
        found[*target] = view;
    });
    return found;
}

std::map<QString, TipMark> tips(QWidget* window)
{
    std::map<QString, TipMark> found;
    std::map<QString, qulonglong> orders;
    eachMarked(window, tipKey, [&](QWidget* view, const QVariant& name, qulonglong order) {
        const QString tip = name.toString();
        if (orders.contains(tip) && orders[tip] > order)
            return;
        orders[tip] = order;
        found[tip] = TipMark{view, view->property(tipEdgeKey).toString(),
                             qobject_cast<QWidget*>(view->property(tipClearKey).value<QObject*>())};
    });
    return found;
}

}  // namespace TourAnchors

}  // namespace ostrel
