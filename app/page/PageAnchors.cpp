/*
 * Stores each mark as a dynamic property on the widget itself and finds marks by searching a
 * window's descendants on request. With no separate registry, a destroyed widget leaves no entry
 * behind, but a returned map holds plain pointers from the moment of the call.
 */
#include "app/page/PageAnchors.h"

#include <QVariant>
#include <QWidget>

namespace ostrel::PageAnchors {

namespace {

constexpr const char* tipKey = "ostrelTip";
constexpr const char* tipEdgeKey = "ostrelTipEdge";
constexpr const char* tourKey = "ostrelTourTarget";

std::map<QString, QWidget*> marked(QWidget* window, const char* key)
{
    std::map<QString, QWidget*> found;
    if (window == nullptr)
        return found;
    // The search covers descendants at any depth but not the window itself.
    for (QWidget* view : window->findChildren<QWidget*>()) {
        const QVariant name = view->property(key);
        // Where two widgets carry the same name, the later one in the search order replaces the
        // earlier.
        if (name.isValid())
            found[name.toString()] = view;
    }
    return found;
}

}  // namespace

void ostrelTip(QWidget* view, const QString& tip, const QString& edge)
{
    view->setProperty(tipKey, tip);
    view->setProperty(tipEdgeKey, edge);
}

void tourTarget(QWidget* view, const QString& name)
{
    view->setProperty(tourKey, name);
}

std::map<QString, QWidget*> tips(QWidget* window)
{
    return marked(window, tipKey);
}

std::map<QString, QWidget*> tourTargets(QWidget* window)
{
    return marked(window, tourKey);
}

}  // namespace ostrel::PageAnchors
