#pragma once

// Draws a widget faded and lowered by a few pixels without moving it in its layout, for
// blocks that rise into place as they appear.

#include <QGraphicsEffect>

namespace ostrel {

class RiseEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `rise` is how far below its place the widget starts, in pixels.
    explicit RiseEffect(double rise, QObject* parent = nullptr);

    double rise() const { return rise_; }
    // 0 is hidden and `rise` below its place, 1 is in place and opaque.
    double progress() const { return progress_; }
    void setProgress(double progress);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double rise_;
    double progress_ = 0;
};

}  // namespace ostrel
