#pragma once

// The Quick Copy panel's own small distill: a copper drop born above the main button that
// falls onto it, squashes and sends out a ring, each time it is played. A child of the
// button's parent laid over the button's top edge; it takes no clicks, is hidden from
// screen readers, and shows nothing under Reduce Motion.

#include "app/paper/DistillTimeline.h"

#include <QPointer>
#include <QWidget>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"

#include <optional>

namespace ostrel {

class SmallDistill : public QWidget {
    Q_OBJECT
public:
    // `height` is how far above the button's top edge the drop is born (36 for Quick Copy).
    // It is drawn in `layer`, an ancestor of the button (the button's parent when none), so
    // that a layer over the window can show it above what covers the button's surroundings.
    SmallDistill(Scheduler& scheduler, QWidget* button, double height = 36, QWidget* layer = nullptr);

    // Plays from the beginning (a new play restarts a running one).
    void play();
    int plays() const { return plays_; }
    bool playing() const;
    // The frame `seconds` into a play, drawn with the button's top centre at `top`.
    static void paintFrame(QPainter& painter, const SmallDropFrame& frame, const QPointF& top, double height,
                           const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void tick();
    double now() const;

    Scheduler& scheduler_;
    QPointer<QWidget> button_;
    double height_;
    std::optional<double> startedAt_;
    int plays_ = 0;
    bool ticking_ = false;
};

}  // namespace ostrel
