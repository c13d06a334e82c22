#pragma once

// Draws a tour card on its way in: faded, and scaled about the point of the card that faces
// the highlighted area, without moving the card in its place.

#include <QGraphicsEffect>
#include <QPointF>

namespace ostrel {

class TourEntranceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TourEntranceEffect(QObject* parent = nullptr);

    // `opacity` from 0 to 1; `scale` about `anchor`, in the card's own coordinates.
    void set(double opacity, double scale, QPointF anchor);
    double opacity() const { return opacity_; }
    double scale() const { return scale_; }
    QPointF anchor() const { return anchor_; }

protected:
    void draw(QPainter* painter) override;

private:
    double opacity_ = 0;
    double scale_ = 1;
    QPointF anchor_;
};

}  // namespace ostrel
