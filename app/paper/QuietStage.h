#pragma once

// The frame of a paper-cut picture: a strip of fixed height across the available width
// that scales its scene's design canvas to fit, lands the pieces once it comes on screen,
// drifts them under the pointer, and is one labelled image for screen readers. Each scene
// is a stage that paints its own pieces; nothing inside takes clicks.

#include "app/paper/PaperCanvas.h"
#include "app/paper/PaperSheets.h"
#include "app/paper/PaperTrack.h"
#include "app/paper/QuietStageState.h"
#include "app/platform/Scheduler.h"

#include <QMarginsF>
#include <QWidget>

#include <optional>

namespace ostrel {

// Screen readers see each picture as one labelled image and the distill drawings not at all.
void installPaperAccessibility();

class QuietStage : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QRectF canvas;
        double height = 180;
        bool parallax = true;
        bool raised = false;
        QString label;
        // Room the scene's motion needs beyond its canvas (canvas units), kept inside the
        // strip because a widget cannot draw past its own bounds.
        QMarginsF bleed{};
    };

    QuietStage(Scheduler& scheduler, Setup setup, QWidget* parent = nullptr);
    ~QuietStage() override;

    const QRectF& canvas() const { return setup_.canvas; }
    QString label() const { return setup_.label; }
    void setLabel(const QString& label);
    void setParallax(bool on) { setup_.parallax = on; }
    void setRaised(bool raised);
    // A pointer offset the scene drives itself; it replaces the hover pointer.
    void setTracking(std::optional<QSizeF> tracking);

    // Reduce Motion for this picture: the desktop's setting unless one is given.
    bool reduceMotion() const;
    void setReduceMotion(std::optional<bool> on) { reduceMotion_ = on; }

    // Comes on screen: lands the pieces (once in the stage's life). Showing the widget
    // calls it; a caller that paints the stage without showing it may call it first.
    void appear();
    bool hasLanded() const { return landedAt_.has_value(); }

    // Where the scaled canvas lies in the stage now.
    QRectF canvasFrame() const;
    // The state the pieces see now, for the stage's current size.
    QuietStageState state() const;
    double now() const;
    Scheduler& scheduler() { return scheduler_; }
    // Seconds of the stage's clock to a scheduler delay.
    static Scheduler::Duration seconds(double value);

    // Asks for frames until nothing moves any more.
    void animate();
    bool animating() const { return ticking_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void appeared();

protected:
    virtual void paintPieces(PaperCanvas& canvas) = 0;
    // Whether the scene's own values are still moving at `now`.
    virtual bool sceneMoving(double now) const;
    // The stage came on screen for the first time, or again.
    virtual void stageShown(bool first);
    // The stage left the screen: the scene's scripts end early.
    virtual void stageHidden();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void tick();
    bool moving(double now) const;

    Scheduler& scheduler_;
    Setup setup_;
    std::optional<double> landedAt_;
    std::optional<QSizeF> tracking_;
    std::optional<bool> reduceMotion_;
    PaperTrack pointerX_;
    PaperTrack pointerY_;
    double settlesAt_ = 0;
    bool ticking_ = false;
    bool onScreen_ = false;
    Scheduler::Handle tickHandle_;
    // The moving pieces, drawn once; emptied whenever the picture comes to rest.
    PaperSheets sheets_;
};

}  // namespace ostrel
