/*
 * Runs a paper picture as a widget: the first show records a landing time, and scheduled ticks
 * then ask for repaints while something moves. Each paint gathers layout and pointer offset into a
 * QuietStageState, wraps it with the clock in a PaperCanvas and hands that to the subclass's
 * paintPieces(). The canvas reports when it settles, which helps decide whether the next tick
 * schedules another. Hover events retarget two tracks that are read again at paint time. An
 * accessibility factory for stages and distill drawings is installed here too.
 */
#include "app/paper/QuietStage.h"

#include "app/style/Motion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <chrono>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

constexpr double frameSeconds = 1.0 / 60;

// The whole picture is one image: the label is its name, nothing inside is an element.
class StageAccessible : public QAccessibleWidget {
public:
    explicit StageAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QuietStage*>(widget())->label();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// The distill drawings are decoration over the page: nameless and invisible to readers.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.invisible = true;
        result.focusable = false;
        return result;
    }
};

// Stages of any subclass match through qobject_cast, but the two distill widgets are known by
// class name alone, so renaming either class or its namespace needs the same change here. Null
// means this factory does not handle the object.
QAccessibleInterface* stageFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* stage = qobject_cast<QuietStage*>(object))
        return new StageAccessible(stage);
    if (className == QLatin1String("ostrel::DistillOverlay") || className == QLatin1String("ostrel::SmallDistill"))
        return new DecorationAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void installPaperAccessibility()
{
    // Each stage's constructor comes through here; the static initialiser runs once, so the
    // factory is registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(stageFactory);
        return true;
    }();
    (void)installed;
}

QuietStage::QuietStage(Scheduler& scheduler, Setup setup, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), setup_(std::move(setup))
{
    installPaperAccessibility();
    const double height = std::isfinite(setup_.height) && setup_.height > 0 ? setup_.height : 0;
    setFixedHeight(static_cast<int>(std::lround(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(setup_.label);
    setFocusPolicy(Qt::NoFocus);
}

QuietStage::~QuietStage()
{
    tickHandle_.cancel();
}

void QuietStage::setLabel(const QString& label)
{
    if (label == setup_.label)
        return;
    setup_.label = label;
    setAccessibleName(label);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void QuietStage::setRaised(bool raised)
{
    if (raised == setup_.raised)
        return;
    setup_.raised = raised;
    update();
}

void QuietStage::setTracking(std::optional<QSizeF> tracking)
{
    tracking_ = tracking;
    update();
}

Scheduler::Duration QuietStage::seconds(double value)
{
    return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}

double QuietStage::now() const
{
    return std::chrono::duration<double>(scheduler_.now().time_since_epoch()).count();
}

QuietStageState QuietStage::state() const
{
    QuietStageState s;
    s.unit = QuietStageState::unitFor(QSizeF(size()), setup_.canvas.marginsAdded(setup_.bleed));
    s.origin = setup_.canvas.topLeft();
    s.landed = landedAt_.has_value();
    // Reduce Motion wins over a tracked offset, and a tracked offset over the hover tracks;
    // clearing the tracking hands the picture back to the pointer.
    if (reduceMotion())
        s.pointer = QSizeF(0, 0);
    else if (tracking_)
        s.pointer = *tracking_;
    else {
        const double t = now();
        s.pointer = QSizeF(pointerX_.value(t), pointerY_.value(t));
    }
    s.raise = setup_.raised ? 1.5 : 0;
    return s;
}

QRectF QuietStage::canvasFrame() const
{
    // The bleed takes part in the fit and is then taken off again. A 200×100 canvas with a bleed
    // of 10 on each side in a 440×240 widget gets unit 2; the fitted 440×240 frame loses 20 per
    // side, leaving 400×200 at (20, 20).
    const QRectF fitted = setup_.canvas.marginsAdded(setup_.bleed);
    const double unit = QuietStageState::unitFor(QSizeF(size()), fitted);
    const QMarginsF& b = setup_.bleed;
    return QuietStageState::canvasFrame(QSizeF(size()), fitted)
        .marginsRemoved(QMarginsF(b.left() * unit, b.top() * unit, b.right() * unit, b.bottom() * unit));
}

QSize QuietStage::sizeHint() const
{
    const double aspect = setup_.canvas.height() > 0 ? setup_.canvas.width() / setup_.canvas.height() : 1;
    return {static_cast<int>(std::lround(height() * aspect)), height()};
}

QSize QuietStage::minimumSizeHint() const
{
    return {0, height()};
}

void QuietStage::appear()
{
    if (landedAt_)
        return;
    // Pictures that must not move (the picture tool, widget tests) are at rest at once.
    landedAt_ = Motion::instant() ? -std::numeric_limits<double>::infinity() : now();
    // A provisional 1.5 seconds keeps the ticks going until a paint puts the canvas's own settling
    // time in its place.
    settlesAt_ = std::isfinite(*landedAt_) ? *landedAt_ + 1.5 : 0;
    onScreen_ = true;
    animate();
    update();
    stageShown(true);
    emit appeared();
}

bool QuietStage::reduceMotion() const
{
    return reduceMotion_.value_or(Motion::reduceMotion());
}

bool QuietStage::sceneMoving(double) const
{
    return false;
}

void QuietStage::stageShown(bool) {}

void QuietStage::stageHidden() {}

bool QuietStage::moving(double t) const
{
    return t < settlesAt_ || pointerX_.moving(t) || pointerY_.moving(t) || sceneMoving(t);
}

// At most one tick is pending, however many callers ask within a frame. The callback holds a
// QPointer, so it does nothing once the stage is gone.
void QuietStage::animate()
{
    if (ticking_)
        return;
    ticking_ = true;
    const QPointer<QuietStage> self(this);
    tickHandle_ = scheduler_.schedule(seconds(frameSeconds), [self] {
        if (self)
            self->tick();
    });
}

void QuietStage::tick()
{
    // Cleared first, or animate() would take this finished tick for a pending one and the frames
    // would stop.
    ticking_ = false;
    update();
    if (moving(now()))
        animate();
}

void QuietStage::paintEvent(QPaintEvent*)
{
    const QuietStageState s = state();
    if (!(s.unit > 0))
        return;
    QPainter painter(this);
    const QRectF frame = canvasFrame();
    const double t = now();
    // While anything moves, every piece is copied, the still ones too: one piece drawn in full
    // costs a frame as much as all of them copied.
    PaperCanvas canvas(painter, s, frame, colorSchemeOf(this), PaperCanvas::Clock{t, landedAt_, reduceMotion(), moving(t)});
    canvas.setSheets(&sheets_);
    paintPieces(canvas);
    // Renewed by each paint after landing and never earlier than a finite landing time; an instant
    // landing, at minus infinity, uses 0 as its floor.
    if (landedAt_)
        settlesAt_ = std::max(canvas.settlesAt(), std::isfinite(*landedAt_) ? *landedAt_ : 0.0);
    // At rest the images are dropped along with the remembered hashes, so the next movement treats
    // its pieces as seen for the first time.
    if (!moving(t))
        sheets_.clear();
}

void QuietStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!landedAt_) {
        appear();
        return;
    }
    // appear() has already set onScreen_, so a stage landed before it was shown is not announced a
    // second time.
    if (!onScreen_) {
        onScreen_ = true;
        stageShown(false);
    }
}

void QuietStage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!onScreen_)
        return;
    onScreen_ = false;
    stageHidden();
}

void QuietStage::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!setup_.parallax || reduceMotion())
        return;
    const std::optional<QSizeF> pointer = QuietStageState::pointerAt(event->position(), QSizeF(size()));
    if (!pointer)
        return;
    const double t = now();
    // moveTo() starts from the track's present value, so an event arriving in mid-drift redirects
    // the pieces from where they are.
    pointerX_.moveTo(pointer->width(), t, Motion::forChange(Motion::settle()));
    pointerY_.moveTo(pointer->height(), t, Motion::forChange(Motion::settle()));
    animate();
    update();
}

void QuietStage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!setup_.parallax || reduceMotion() || !(width() > 0 && height() > 0))
        return;
    const double t = now();
    pointerX_.moveTo(0, t, Motion::forChange(Motion::settle()));
    pointerY_.moveTo(0, t, Motion::forChange(Motion::settle()));
    animate();
    update();
}

}  // namespace ostrel
