#pragma once

// Draws the distill stage's current run over the transcript column: the page's snapshot
// pinched into a copper drop that falls onto the button and rings, or a brief copper wash
// when nothing could be pinched. It takes no clicks and is hidden from screen readers.

#include "app/paper/DistillStage.h"
#include "app/paper/DistillTimeline.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace ostrel {

class DistillOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `stage`'s column, following its size.
    explicit DistillOverlay(DistillStage& stage);

    // The pinched page of `run` for `progress`; with `area`, only the part within it.
    static void drawPinch(QPainter& painter, const DistillStage::Run& run, double progress,
                          const QRectF& area = QRectF());
    static void drawDrop(QPainter& painter, const DistillStage::Run& run, const DistillFrame& frame,
                         const QColor& accent);
    // The frame the overlay draws at `seconds` after the run started; with `area`, the pinch
    // is made only for the part within it.
    static void drawRun(QPainter& painter, const DistillStage::Run& run, double seconds, bool reduceMotion,
                        const QColor& accent, const QRectF& area = QRectF());
    // Everything the frame at `seconds` can touch: a frame leaves every pixel outside it alone.
    static QRegion frameBounds(const DistillStage::Run& run, double seconds, bool reduceMotion);
    // What differs between the frames at `from` and `to`: the only part a tick repaints.
    static QRegion changedBetween(const DistillStage::Run& run, double from, double to, bool reduceMotion);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QRegion pinchRegion(const DistillStage::Run& run, double seconds);
    static QRegion dropRegion(const DistillStage::Run& run, double seconds);
    void tick();
    double runSeconds() const;

    DistillStage& stage_;
    bool ticking_ = false;
    // What the frames on screen cover: the next frame repaints it along with its own bounds,
    // so nothing of an earlier frame stays behind.
    QRegion painted_;
    // The moment of the run the last paint showed.
    std::optional<double> shownSeconds_;
};

namespace CopperDrop {

QColor lightCopper();
// The drop in `rect` with its highlight; the shadow is the caller's.
void paint(QPainter& painter, const QRectF& rect, const QColor& accent);

}  // namespace CopperDrop

}  // namespace ostrel
