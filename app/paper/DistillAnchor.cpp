/*
 * Watches a widget and its ancestors through event filters and passes its place in another
 * widget's coordinates to a callback. Each relevant event leads to measure, which compares the new
 * frame with the last one reported and stays quiet if they are equal. The centre variant is a
 * filter on top of the frame variant.
 */
#include "app/paper/DistillAnchor.h"

#include <QEvent>

#include <memory>

namespace ostrel {

DistillAnchor* DistillAnchor::attach(QWidget* widget, QWidget* space, std::function<void(QPointF)> set)
{
    // An empty callback is passed on empty, since measure tests for that; wrapped in the lambda
    // below it would look callable.
    if (!set)
        return attachFrame(widget, space, {});
    // A frame that moves its centre nowhere is no news to the centre's reader.
    auto centre = std::make_shared<std::optional<QPointF>>();
    return attachFrame(widget, space, [set = std::move(set), centre](QRectF frame) {
        if (*centre == frame.center())
            return;
        *centre = frame.center();
        set(frame.center());
    });
}

DistillAnchor* DistillAnchor::attachFrame(QWidget* widget, QWidget* space, std::function<void(QRectF)> set)
{
    if (!widget || !space)
        return nullptr;
    // The watched widget is the parent and deletes the anchor, so callers must not keep the
    // pointer longer than the widget.
    return new DistillAnchor(widget, space, std::move(set));
}

DistillAnchor::DistillAnchor(QWidget* widget, QWidget* space, std::function<void(QRectF)> set)
    : QObject(widget), widget_(widget), space_(space), set_(std::move(set))
{
    // The widget moves within the window when any of its ancestors moves or resizes.
    for (QWidget* w = widget; w; w = w->parentWidget())
        w->installEventFilter(this);
    // A space that is the widget or one of its ancestors already has the filter from the loop.
    if (space != widget && !space->isAncestorOf(widget))
        space->installEventFilter(this);
    // The first report comes from here, before attach has returned the anchor to its caller.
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
    // Events are only observed and go on to their widget as usual.
    return QObject::eventFilter(watched, event);
}

void DistillAnchor::measure()
{
    if (!widget_ || !space_ || !set_)
        return;
    // Both origins are taken in window coordinates and subtracted: a widget at (30, 120) and a
    // space at (10, 100) give (20, 20), even if neither contains the other.
    const QPointF origin = QPointF(widget_->mapTo(widget_->window(), QPoint(0, 0))) -
                           QPointF(space_->mapTo(space_->window(), QPoint(0, 0)));
    const QRectF mapped(origin, QSizeF(widget_->size()));
    if (last_ && *last_ == mapped)
        return;
    // Stored before the call, so a callback that causes another measure of the same frame does not
    // report it again.
    last_ = mapped;
    set_(mapped);
}

}  // namespace ostrel
