#include "app/style/EntranceEffect.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ostrel {

EntranceEffect::EntranceEffect(QPointF from, QObject* parent) : QGraphicsEffect(parent), from_(from) {}

void EntranceEffect::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

QRectF EntranceEffect::boundingRectFor(const QRectF& rect) const
{
    // Room on the side the drawing comes from, so that it is not cut off.
    return rect.adjusted(std::min(0.0, from_.x()), std::min(0.0, from_.y()), std::max(0.0, from_.x()),
                         std::max(0.0, from_.y()));
}

void EntranceEffect::draw(QPainter* painter)
{
    // Not yet on its way in: fully transparent, so the widget is not rendered at all.
    if (progress_ <= 0)
        return;
    // Always through a picture of the widget, even in place: drawn straight into the window's
    // painter, a part that holds another part with an effect of its own (a sliding detail and
    // its rising blocks) loses that inner part for the frame.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * progress_);
    painter->translate(from_ * (1.0 - progress_));
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

namespace {

// The picture of a part on its way out: drawn at its offset and opacity, above the host's
// other children, taking no input.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(QPixmap picture, QWidget* host) : QWidget(host), picture_(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setProgress(QRect place, QPointF to, double progress)
    {
        const QPoint shift = (to * progress).toPoint();
        setGeometry(place.translated(shift));
        opacity_ = 1.0 - progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    double opacity_ = 1;
};

}  // namespace

void EntranceEffect::play(QWidget* widget, QPointF from, double delay, std::optional<Animation> animation)
{
    if (!animation) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new EntranceEffect(from, widget);
    widget->setGraphicsEffect(effect);
    auto* progress = new MotionValue(0.0, effect);
    QObject::connect(progress, &MotionValue::changed, effect,
                     [progress, effect] { effect->setProgress(progress->value().toDouble()); });
    // Taken away once in place, after the step: it deletes the effect, and this value with it.
    QObject::connect(progress, &MotionValue::settled, effect, [widget, effect] {
        QMetaObject::invokeMethod(
            widget,
            [widget, done = QPointer<EntranceEffect>(effect)] {
                if (done && widget->graphicsEffect() == done)
                    widget->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    });
    if (delay <= 0) {
        progress->moveTo(1.0, animation);
        return;
    }
    // The wait keeps time with the motion after it, whatever clock drives them.
    Motion::after(effect, delay, [progress, animation] { progress->moveTo(1.0, animation); });
}

void EntranceEffect::playLeaving(QWidget* widget, QWidget* host, QPointF to, std::optional<Animation> animation)
{
    if (!animation || !widget->isVisible() || widget->size().isEmpty())
        return;
    playLeaving(widget->grab(), QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()), host, to, animation);
}

void EntranceEffect::playLeaving(const QPixmap& pixmap, QRect place, QWidget* host, QPointF to,
                                 std::optional<Animation> animation)
{
    if (!animation)
        return;
    auto* picture = new LeavingPicture(pixmap, host);
    picture->setProgress(place, to, 0);
    picture->show();
    picture->raise();
    auto* progress = new MotionValue(0.0, picture);
    QObject::connect(progress, &MotionValue::changed, picture,
                     [picture, progress, place, to] { picture->setProgress(place, to, progress->value().toDouble()); });
    QObject::connect(progress, &MotionValue::settled, picture, &QObject::deleteLater);
    progress->moveTo(1.0, animation);
}

}  // namespace ostrel
