/*
 * Filters the events of a sheet and of its current parent, the layer, and reports the room after a
 * reparenting or a layer resize.
 */
#include "app/style/SheetRoom.h"

#include <QEvent>
#include <QWidget>

#include <limits>
#include <utility>

namespace ostrel {

SheetRoom::SheetRoom(QWidget& sheet, std::function<void(int room)> changed)
    : QObject(&sheet), sheet_(sheet), changed_(std::move(changed))
{
    sheet_.installEventFilter(this);
    // Runs the callback before the constructor returns, so whatever it uses must exist by then.
    follow();
}

int SheetRoom::height() const
{
    if (layer_ == nullptr)
        return std::numeric_limits<int>::max() / 2;
    // A layer 600 high leaves 568; one under 32 gives a negative room.
    return layer_->height() - 2 * margin;
}

void SheetRoom::follow()
{
    QWidget* layer = sheet_.parentWidget();
    if (layer != layer_) {
        if (layer_ != nullptr)
            layer_->removeEventFilter(this);
        layer_ = layer;
        if (layer_ != nullptr)
            layer_->installEventFilter(this);
    }
    if (changed_)
        changed_(height());
}

bool SheetRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &sheet_ && event->type() == QEvent::ParentChange)
        follow();
    else if (watched == layer_ && event->type() == QEvent::Resize)
        follow();
    // The base returns false, so watched events still reach their widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace ostrel
