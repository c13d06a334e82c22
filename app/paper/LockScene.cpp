/*
 * Draws a padlock from three paper pieces and plays its opening once. The first showing or a later
 * setOpen leads to unlock, which builds a timed script; its steps retarget two tracks, one for the
 * shackle's height and one for the keyhole's press, and paintPieces reads both at the canvas's
 * time. Hiding the stage runs the remaining steps at once, so the scene is not left half way.
 */
#include "app/paper/LockScene.h"

#include "app/paper/QuietTone.h"
#include "app/style/Motion.h"

namespace ostrel {

// Starting open does not lift the shackle yet; that waits for the first showing. The scene's
// rectangle is centred on x 759.5, as are the shackle (630 + 259 / 2) and the body (598 + 323 /
// 2).
LockScene::LockScene(Scheduler& scheduler, double height, bool open, bool parallax, std::function<void()> drip,
                     QWidget* parent)
    : QuietStage(scheduler,
                 {QRectF(229.5, 199.5, 1060, 620), height, parallax, false,
                  QString::fromUtf8(open ? openLabel : closedLabel), QMarginsF(0, 22, 0, 0)},
                 parent),
      open_(open), drip_(std::move(drip))
{
}

void LockScene::setOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    setLabel(QString::fromUtf8(open ? openLabel : closedLabel));
    // Before landing only the flag and label change; stageShown starts the opening from the flag.
    if (!hasLanded())
        return;
    // The previous run's wait ends early: what is left of it runs now.
    if (opening_)
        opening_->finishNow();
    unlock();
}

void LockScene::stageShown(bool first)
{
    if (first) {
        settle_ = std::make_unique<PaperScript>(scheduler(), this,
                                                std::vector<PaperScript::Step>{{0.7, [this] { settled_ = true; }}});
        settle_->start();
        unlock();
    }
}

void LockScene::stageHidden()
{
    if (settle_)
        settle_->finishNow();
    if (opening_)
        opening_->finishNow();
}

bool LockScene::sceneMoving(double t) const
{
    // A running script counts as moving even while both tracks rest, which covers the waits
    // between steps.
    return lifted_.moving(t) || clicked_.moving(t) || (opening_ && opening_->running());
}

void LockScene::unlock()
{
    // lifted() reads the track's target, so it is true from the moment the lift begins, and a
    // second call cannot replay the drip.
    if (!open_ || lifted())
        return;
    const bool reduced = reduceMotion();
    std::vector<PaperScript::Step> steps;
    // An opening asked for while the pieces are still settling waits 0.65; afterwards it starts at
    // once.
    steps.push_back({settled_ ? 0.0 : 0.65, [this, reduced] {
                         lifted_.moveTo(1, now(), reduced ? Motion::forChange(Motion::reduced())
                                                          : Motion::forChange(Motion::drop()));
                         animate();
                     }});
    steps.push_back({reduced ? 0.0 : 0.24, [this] {
                         // The desktop has no haptic engine to tap; the drip stands for it.
                         if (drip_)
                             drip_();
                         emit unlocked();
                     }});
    if (!reduced) {
        // The keyhole is pressed and then let go. Under Reduce Motion these steps are left out and
        // it keeps its full size.
        steps.push_back({0, [this] { clicked_.moveTo(1, now(), Motion::forChange(Motion::snap())), animate(); }});
        steps.push_back({0.11, [this] { clicked_.moveTo(0, now(), Motion::forChange(Motion::drop())), animate(); }});
    }
    opening_ = std::make_unique<PaperScript>(scheduler(), this, std::move(steps));
    opening_->start();
}

PaperPiece LockScene::shacklePiece(double) const
{
    PaperPiece shackle;
    shackle.shape = [](const QRectF& rect) { return PaperShapes::ShackleShape{60.0 / 259, 0.68}.path(rect); };
    shackle.tone = QuietTone::slate();
    shackle.lift = 2;
    shackle.from = QSizeF(0, -6);
    return shackle;
}

void LockScene::paintPieces(PaperCanvas& canvas)
{
    const double unit = canvas.unit();
    const double up = lifted_.value(canvas.now());
    if (canvas.reduceMotion()) {
        // Lifting is a cross-fade between the closed and the open shackle.
        PaperPiece closed = shacklePiece(unit);
        closed.opacity = 1 - up;
        canvas.piece(closed, {630, 266, 259, 294});
        PaperPiece open = shacklePiece(unit);
        open.opacity = up;
        // Drawn 84 units higher, 182 against 266, the same rise as the moving shackle's offset
        // below. At 0.25 the closed one shows at 0.75 and this one at 0.25.
        canvas.piece(open, {630, 182, 259, 294});
    } else {
        PaperPiece shackle = shacklePiece(unit);
        shackle.offset = QPointF(0, -84 * unit * up);
        canvas.piece(shackle, {630, 266, 259, 294});
    }
    // Painted after the shackle to hide its feet: they reach 560 closed and 476 lifted, both below
    // the body's top at 438.
    PaperPiece body;
    body.shape = [r = 42 * unit](const QRectF& rect) { return PaperShapes::continuousRect(rect, r); };
    body.tone = QuietTone::cream();
    body.lift = 3;
    body.beat = 0.06;
    body.from = QSizeF(0, -6);
    canvas.piece(body, {598, 438, 323, 315});
    PaperPiece keyhole;
    keyhole.shape = [](const QRectF& rect) { return PaperShapes::KeyholeShape{0.54}.path(rect); };
    keyhole.tone = QuietTone::copper();
    keyhole.lift = 1.5;
    keyhole.beat = 0.34;
    keyhole.spring = Motion::drop();
    keyhole.from = QSizeF(0, -10);
    // Fully pressed, the keyhole shrinks to 0.9 of its size about its centre.
    keyhole.scale = 1 - 0.1 * clicked_.value(canvas.now());
    canvas.piece(keyhole, {723, 541, 74, 122});
}

}  // namespace ostrel
