#pragma once

// Draws a widget faded and shifted from its place without moving it in its layout, for
// parts that slide or rise into place as they appear.

#include "app/style/Animation.h"

#include <QGraphicsEffect>
#include <QPointF>

#include <optional>

class QWidget;

namespace ostrel {

class EntranceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `from` is where, relative to its place, the widget starts, in pixels.
    explicit EntranceEffect(QPointF from, QObject* parent = nullptr);

    QPointF from() const { return from_; }
    // 0 is hidden at `from`, 1 is in place and opaque.
    double progress() const { return progress_; }
    void setProgress(double progress);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Brings `widget` in from `from` after `delay` seconds along `animation` (at once with
    // none), then takes the effect away so that it paints as usual.
    static void play(QWidget* widget, QPointF from, double delay, std::optional<Animation> animation);
    // Lays a picture of `widget` as it is now over its place in `host` and sends it to `to`
    // while it fades out along `animation`; the picture then goes away.
    static void playLeaving(QWidget* widget, QWidget* host, QPointF to, std::optional<Animation> animation);
    // The same with a picture taken earlier, laid over `place` in `host`.
    static void playLeaving(const QPixmap& picture, QRect place, QWidget* host, QPointF to,
                            std::optional<Animation> animation);

protected:
    void draw(QPainter* painter) override;

private:
    QPointF from_;
    double progress_ = 0;
};

}  // namespace ostrel
