#include "app/paper/DistillOverlay.h"

#include "app/paper/PaperShadow.h"
#include "app/paper/PaperShapes.h"
#include "app/paper/PinchGrid.h"
#include "app/style/Color.h"
#include "app/paper/QuietStage.h"
#include "app/style/Motion.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace CopperDrop {

QColor lightCopper()
{
    return QColor::fromRgbF(0.84f, 0.52f, 0.27f);
}

void paint(QPainter& painter, const QRectF& rect, const QColor& accent)
{
    if (!PaperShapes::drawable(rect))
        return;
    QLinearGradient copper(rect.topLeft(), rect.bottomRight());
    copper.setColorAt(0, lightCopper());
    copper.setColorAt(1, accent);
    painter.fillPath(PaperShapes::DropShape{}.path(rect), copper);
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath highlight;
    highlight.addEllipse(QRectF(rect.left() + 0.26 * w, rect.top() + 0.5 * h, 0.18 * w, 0.22 * h));
    painter.fillPath(highlight, QColor::fromRgbF(1, 1, 1, 0.45f));
}

}  // namespace CopperDrop

DistillOverlay::DistillOverlay(DistillStage& stage) : QWidget(stage.column()), stage_(stage)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    installPaperAccessibility();
    if (QWidget* column = stage.column()) {
        setGeometry(column->rect());
        column->installEventFilter(this);
    }
    show();
    connect(&stage_, &DistillStage::runChanged, this, [this] {
        raise();
        update();
        tick();
    });
}

bool DistillOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DistillOverlay::tick()
{
    if (ticking_ || !stage_.run())
        return;
    ticking_ = true;
    const QPointer<DistillOverlay> self(this);
    stage_.scheduler().schedule(std::chrono::milliseconds(16), [self] {
        if (!self)
            return;
        self->ticking_ = false;
        self->update();
        if (self->stage_.run() && self->stage_.now() - self->stage_.runStartedAt() < DistillFrame::length + 0.1)
            self->tick();
    });
}

void DistillOverlay::drawPinch(QPainter& painter, const DistillStage::Run& run, double progress)
{
    if (!run.hasImages() || !(progress < 1) || !DistillStage::pinchable(run.paper))
        return;
    const PinchGrid grid = PinchGrid::over(run.paper, PinchGrid::birthPoint(run.landing, run.paper));
    const std::vector<PinchGrid::Cell> cells = grid.cells(std::max(progress, 0.0));
    if (cells.empty())
        return;
    // Drawn into one layer, then softened as a whole.
    const QRectF bounds = run.paper.adjusted(-4, -4, 4, 4);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer(bounds.size().toSize() * ratio + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(-bounds.topLeft());
        for (const PinchGrid::Cell& cell : cells) {
            p.save();
            p.setClipRect(cell.target);
            const double sx = cell.target.width() / cell.source.width();
            const double sy = cell.target.height() / cell.source.height();
            p.translate(cell.target.left() - sx * cell.source.left(), cell.target.top() - sy * cell.source.top());
            p.scale(sx, sy);
            const double mix = PinchGrid::copperMix(cell.weight);
            if (mix < 1) {
                p.setOpacity(1 - mix);
                p.drawImage(run.paper, run.ink);
            }
            if (mix > 0) {
                p.setOpacity(mix);
                p.drawImage(run.paper, run.copper);
            }
            p.restore();
        }
    }
    const double blur = 1.6 * progress;
    if (blur >= 0.5) {
        // A light blur of the whole layer: each pixel averaged with its neighbours.
        QImage soft = layer.scaled(layer.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .scaled(layer.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        soft.setDevicePixelRatio(ratio);
        painter.save();
        painter.setOpacity(painter.opacity() * std::clamp(blur / 1.6, 0.0, 1.0));
        painter.drawImage(bounds.topLeft(), soft);
        painter.restore();
        painter.save();
        painter.setOpacity(painter.opacity() * (1 - std::clamp(blur / 1.6, 0.0, 1.0)));
        painter.drawImage(bounds.topLeft(), layer);
        painter.restore();
    } else {
        painter.drawImage(bounds.topLeft(), layer);
    }
}

void DistillOverlay::drawDrop(QPainter& painter, const DistillStage::Run& run, const DistillFrame& f,
                              const QColor& accent)
{
    const QPointF birth = PinchGrid::birthPoint(run.landing, run.paper);
    const double top = birth.y();
    const double w = (1 + 0.5 * f.squash) * 16 * f.dropScale;
    if (!(w > 0.5) || !(f.dropOpacity > 0))
        return;
    const double centreY = top + f.dropFall * ((run.landing.y() - 6) - top);
    const double h = (1 - 0.4 * f.squash) * 22 * f.dropScale * (1 + 0.18 * f.dropFall);
    const QRectF rect(run.landing.x() - w / 2, centreY - h / 2, w, h);
    if (!PaperShapes::drawable(rect))
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * f.dropOpacity);
    PaperShadow::draw(painter, PaperShapes::DropShape{}.path(rect), 3, QColor(0, 0, 0), QPointF(0, 2), 0.18);
    CopperDrop::paint(painter, rect, accent);
    painter.restore();
}

void DistillOverlay::drawRun(QPainter& painter, const DistillStage::Run& run, double seconds, bool reduceMotion,
                             const QColor& accent)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (reduceMotion || !run.hasImages()) {
        const double level = DistillKeyframes::washLevel(seconds);
        if (level > 0 && DistillStage::pinchable(run.paper)) {
            QColor wash = accent;
            wash.setAlphaF(static_cast<float>(0.12 * level));
            painter.fillPath(PaperShapes::continuousRect(run.paper, 14), wash);
        }
        return;
    }
    if (!(seconds < DistillFrame::length))
        return;
    const DistillFrame f = DistillFrame::at(seconds);
    drawPinch(painter, run, f.funnel);
    drawDrop(painter, run, f, accent);
    if (f.ripple > 0 && f.ripple < 1) {
        QColor ring = accent;
        ring.setAlphaF(static_cast<float>(0.45 * (1 - f.ripple)));
        const double r = 10 + 26 * f.ripple;
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(run.landing, r, r);
    }
}

void DistillOverlay::paintEvent(QPaintEvent*)
{
    const std::optional<DistillStage::Run>& run = stage_.run();
    if (!run)
        return;
    QPainter painter(this);
    drawRun(painter, *run, stage_.now() - stage_.runStartedAt(), Motion::reduceMotion(),
            Color::brandAccent().resolved(this));
}

}  // namespace ostrel
