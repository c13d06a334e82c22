#pragma once

// Draws the distill stage's current run over the transcript column: the page's snapshot
// pinched into a copper drop that falls onto the button and rings, or a brief copper wash
// when nothing could be pinched. It takes no clicks and is hidden from screen readers.

#include "app/paper/DistillStage.h"
#include "app/paper/DistillTimeline.h"

#include <QPainter>
#include <QWidget>

namespace ostrel {

class DistillOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `stage`'s column, following its size.
    explicit DistillOverlay(DistillStage& stage);

    // The pinched page of `run` for `progress`.
    static void drawPinch(QPainter& painter, const DistillStage::Run& run, double progress);
    static void drawDrop(QPainter& painter, const DistillStage::Run& run, const DistillFrame& frame,
                         const QColor& accent);
    // The frame the overlay draws at `seconds` after the run started.
    static void drawRun(QPainter& painter, const DistillStage::Run& run, double seconds, bool reduceMotion,
                        const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    DistillStage& stage_;
    bool ticking_ = false;
};

namespace CopperDrop {

QColor lightCopper();
// The drop in `rect` with its highlight; the shadow is the caller's.
void paint(QPainter& painter, const QRectF& rect, const QColor& accent);

}  // namespace CopperDrop

}  // namespace ostrel
