/*
 * Plays a short falling-drop animation in a narrow widget laid over a button's top edge. play()
 * notes the start time and tick() asks for a repaint about every 16 ms, while each paint works out
 * its frame from the time elapsed, so a late tick skips ahead instead of slowing the fall. When
 * the time is up the widget hides itself.
 */
#include "app/paper/SmallDistill.h"

#include "app/paper/DistillOverlay.h"
#include "app/paper/PaperShadow.h"
#include "app/paper/PaperShapes.h"
#include "app/style/Color.h"
#include "app/paper/QuietStage.h"
#include "app/style/Motion.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ostrel {

namespace {

// Room around the drop's column: the ring is 44 points across at its widest.
constexpr double sideRoom = 24;

}  // namespace

// A height that isn't finite becomes 36, since follow() turns it into whole pixels and NaN or
// infinity can't be converted. Without a layer or a button the widget has no parent.
SmallDistill::SmallDistill(Scheduler& scheduler, QWidget* button, double height, QWidget* layer)
    : QWidget(layer != nullptr ? layer : button ? button->parentWidget() : nullptr), scheduler_(scheduler), button_(button),
      height_(std::isfinite(height) ? height : 36)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installPaperAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (button_)
        button_->installEventFilter(this);
    follow();
    hide();
}

double SmallDistill::now() const
{
    return std::chrono::duration<double>(scheduler_.now().time_since_epoch()).count();
}

bool SmallDistill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    return QWidget::eventFilter(watched, event);
}

// The layer must be an ancestor of the button for mapTo() to work. With height 36 and the button's
// top at 300, the widget starts at 240 and is 84 tall: 60 above the edge, as paintEvent() also
// reckons, and 24 below for the ring.
void SmallDistill::follow()
{
    if (!button_ || parentWidget() == nullptr)
        return;
    const QRect b(button_->mapTo(parentWidget(), QPoint(0, 0)), button_->size());
    const double above = std::max(height_, 0.0) + 24;
    setGeometry(QRect(static_cast<int>(std::floor(b.center().x() + 0.5 - sideRoom)),
                      static_cast<int>(std::floor(b.top() - above)), static_cast<int>(2 * sideRoom),
                      static_cast<int>(std::ceil(above + 24))));
}

bool SmallDistill::playing() const
{
    return startedAt_ && now() - *startedAt_ < SmallDropFrame::length;
}

void SmallDistill::play()
{
    // Counted even under Reduce Motion, when nothing is shown.
    ++plays_;
    if (Motion::reduceMotion())
        return;
    startedAt_ = now();
    // The filter sees only the button's own moves, so the place is worked out afresh in case
    // something between it and the layer has moved.
    follow();
    show();
    raise();
    update();
    tick();
}

void SmallDistill::tick()
{
    // Keeps a single chain of ticks: a replay only resets the start time and the pending tick
    // carries on.
    if (ticking_)
        return;
    ticking_ = true;
    // The widget may be destroyed before the callback runs.
    const QPointer<SmallDistill> self(this);
    scheduler_.schedule(std::chrono::milliseconds(16), [self] {
        if (!self)
            return;
        // Cleared first, or the tick() below would return at once and the animation would stop.
        self->ticking_ = false;
        self->update();
        if (self->playing())
            self->tick();
        else
            self->hide();
    });
}

void SmallDistill::paintFrame(QPainter& painter, const SmallDropFrame& f, const QPointF& top, double height,
                              const QColor& accent)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (f.ripple > 0 && f.ripple < 1) {
        QColor ring = accent;
        ring.setAlphaF(static_cast<float>(0.45 * (1 - f.ripple)));
        // Halfway through the ripple the ring is 26 across with an alpha of 0.225.
        const double side = 8 + 36 * f.ripple;
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Stroked inside its square, centred on the top line.
        const double inset = 0.75;
        painter.drawEllipse(QRectF(top.x() - side / 2 + inset, top.y() - side / 2 + inset, side - 2 * inset,
                                   side - 2 * inset));
    }
    if (!(f.opacity > 0) || !(f.scale > 0))
        return;
    // A full squash at scale 1 turns the 10 × 14 drop into 15 × 8.4.
    const double w = (1 + 0.5 * f.squash) * 10 * f.scale;
    const double h = (1 - 0.4 * f.squash) * 14 * f.scale;
    // The upper end goes from `height` above the line to 6 above it. Squashing therefore shortens
    // the drop from below.
    const double tipY = top.y() + f.fall * (height - 6) - height;
    const QRectF rect(top.x() - w / 2, tipY, w, h);
    if (!PaperShapes::drawable(rect))
        return;
    painter.save();
    // Multiplied, so an opacity the caller has set still counts.
    painter.setOpacity(painter.opacity() * std::min(f.opacity, 1.0));
    PaperShadow::draw(painter, PaperShapes::DropShape{}.path(rect), 2, QColor(0, 0, 0), QPointF(0, 1), 0.18);
    CopperDrop::paint(painter, rect, accent);
    painter.restore();
}

void SmallDistill::paintEvent(QPaintEvent*)
{
    if (!startedAt_ || Motion::reduceMotion())
        return;
    const double seconds = now() - *startedAt_;
    if (!(seconds < SmallDropFrame::length))
        return;
    QPainter painter(this);
    const double above = std::max(height_, 0.0) + 24;
    paintFrame(painter, SmallDropFrame::at(seconds), QPointF(sideRoom, above), height_,
               Color::brandAccent().resolved(this));
}

}  // namespace ostrel
