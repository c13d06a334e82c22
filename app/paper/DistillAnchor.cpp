#include "app/paper/DistillAnchor.h"

#include <QEvent>

namespace ostrel {

DistillAnchor* DistillAnchor::attach(QWidget* widget, QWidget* space, std::function<void(QPointF)> set)
{
    if (!widget || !space)
        return nullptr;
    return new DistillAnchor(widget, space, std::move(set));
}

DistillAnchor::DistillAnchor(QWidget* widget, QWidget* space, std::function<void(QPointF)> set)
    : QObject(widget), widget_(widget), space_(space), set_(std::move(set))
{
    // The widget moves within the window when any of its ancestors moves or resizes.
    for (QWidget* w = widget; w; w = w->parentWidget())
        w->installEventFilter(this);
    if (space != widget && !space->isAncestorOf(widget))
        space->installEventFilter(this);
    measure();
}

bool DistillAnchor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        measure();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DistillAnchor::measure()
{
    if (!widget_ || !space_ || !set_)
        return;
    const QPointF centre = QRectF(widget_->rect()).center();
    const QPointF mapped = QPointF(widget_->mapTo(widget_->window(), QPoint(0, 0))) -
                           QPointF(space_->mapTo(space_->window(), QPoint(0, 0))) + centre;
    if (last_ && *last_ == mapped)
        return;
    last_ = mapped;
    set_(mapped);
}

}  // namespace ostrel
