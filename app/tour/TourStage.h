#pragma once

// What one running tour step draws over the window: the dimming scrim with the step's
// rounded cut-out, and the ring around the holes (or around a flagged chip on the reading
// step). It takes no clicks (the overlay under it decides which clicks reach the page) and
// is silent to screen readers. A new ring plays its arrival: it contracts from 10 points
// outside the holes onto their edges while it fades in. Between steps the cut-out glides
// from the last step's holes to the new ones; when the tour ends the cut-out opens out to
// the whole window while the stage fades away.

#include <QRectF>
#include <QWidget>

#include <optional>

#include <vector>

namespace ostrel {

class MotionValue;
class Scheduler;
class ClockTween;

class TourStage : public QWidget {
    Q_OBJECT
public:
    struct Cutout {
        QRectF first;
        QRectF second;
        double radius = 0;
        bool operator==(const Cutout&) const = default;
    };

    TourStage(Scheduler& scheduler, QWidget* parent = nullptr);

    // The scrim's cut-out: the first and last hole with the step's corner radius. With
    // `glide` it moves there from where it is drawn now; otherwise it jumps.
    void setCutout(const QRectF& first, const QRectF& second, double radius, bool glide = false);
    // A new scrim with this cut-out fades in over the old one, which fades out (steps change
    // this way when motion is reduced: nothing slides).
    void freshScrim(const QRectF& first, const QRectF& second, double radius);
    // The scrim on its way out while a fresh one fades in, and how far the change has come.
    std::optional<Cutout> fadingScrim() const;
    double freshness() const;
    // The cut-out drawn now: on its way to the last one set while it glides.
    Cutout cutout() const;
    // The cut-out with the exit applied: its holes grown by `exit` times the stage's width
    // sideways and their own height up and down, its radius by `exit` times the width.
    static Cutout opened(const Cutout& cutout, double exit, double width);
    // Shows the stage, fading it in (at once without motion).
    void enter();
    // Opens the cut-out and fades the stage away (only the fade under reduced motion), then
    // hides it; at once without motion.
    void leave(bool reduceMotion);
    bool leaving() const { return leaving_; }
    // 0 while the stage shows; towards 1 while it leaves.
    double exit() const;
    // How opaque the stage is drawn now.
    double opacity() const;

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
    void drawScrim(QPainter& painter, const Cutout& cutout, double opacity);

    Cutout from_;
    Cutout to_;
    ClockTween* glide_;
    ClockTween* exit_;
    ClockTween* appear_;
    ClockTween* fresh_;
    Cutout fading_;
    bool leaving_ = false;
    bool openOnExit_ = true;
    std::vector<QRectF> rects_;
    double radius_ = 0;
    bool reduceMotion_ = false;
    MotionValue* settle_;
};

}  // namespace ostrel
