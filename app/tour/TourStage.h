#pragma once

// What one running tour step draws over the window: the dimming scrim with the step's
// rounded cut-out, and the ring around the holes (or around a flagged chip on the reading
// step). It takes no clicks (the overlay under it decides which clicks reach the page) and
// is silent to screen readers. A new ring plays its arrival: it contracts from 10 points
// outside the holes onto their edges while it fades in.

#include <QRectF>
#include <QWidget>

#include <vector>

namespace ostrel {

class MotionValue;

class TourStage : public QWidget {
    Q_OBJECT
public:
    explicit TourStage(QWidget* parent = nullptr);

    // The scrim's cut-out: the first and last hole with the step's corner radius.
    void setCutout(const QRectF& first, const QRectF& second, double radius);

    // A new ring over `rects` (the first and last are outlined) with corner radius `radius`;
    // none for no rectangles.
    void setRing(std::vector<QRectF> rects, double radius, bool reduceMotion);
    // Moves the ring of this step to other rectangles without a new arrival.
    void moveRing(std::vector<QRectF> rects, double radius);
    const std::vector<QRectF>& ring() const { return rects_; }
    double ringRadius() const { return radius_; }
    // 0 before the ring has settled, 1 once it has.
    double settled() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF first_;
    QRectF second_;
    double cutoutRadius_ = 0;
    std::vector<QRectF> rects_;
    double radius_ = 0;
    bool reduceMotion_ = false;
    MotionValue* settle_;
};

}  // namespace ostrel
