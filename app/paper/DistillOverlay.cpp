#include "app/paper/DistillOverlay.h"

#include "app/paper/PaperShadow.h"
#include "app/paper/PaperShapes.h"
#include "app/paper/PinchCopper.h"
#include "app/paper/PinchGrid.h"
#include "app/paper/SmoothDouble.h"
#include "app/style/Color.h"
#include "app/paper/QuietStage.h"
#include "app/style/Motion.h"

#include <QEvent>
#include <QPaintEvent>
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
        shownSeconds_.reset();
        QRegion dirty = painted_;
        if (const std::optional<DistillStage::Run>& run = stage_.run())
            dirty += frameBounds(*run, runSeconds(), Motion::reduceMotion());
        update(dirty);
        tick();
    });
}

double DistillOverlay::runSeconds() const
{
    return stage_.now() - stage_.runStartedAt();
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
        const std::optional<DistillStage::Run>& run = self->stage_.run();
        if (!run)
            return;
        // Only what changes from the frame on screen to this one and the next, in case the
        // paint comes a little later than the tick.
        const double seconds = self->runSeconds();
        const bool reduced = Motion::reduceMotion();
        QRegion dirty = changedBetween(*run, self->shownSeconds_.value_or(seconds), seconds, reduced) +
                        changedBetween(*run, seconds, seconds + 0.016, reduced);
        if (!self->shownSeconds_)
            dirty += self->painted_;
        if (!dirty.isEmpty())
            self->update(dirty);
        if (seconds < DistillFrame::length + 0.1)
            self->tick();
    });
}

namespace {

// How far past the cells the pinch's layer reaches: its softening and smooth edges.
constexpr double pinchMargin = 4;

// The raster engine hands a blend of more than about a hundred lines to its own threads and
// waits for them; on a busy machine that wait holds the GUI thread far longer than the blend
// itself. The pinch draws in bands short enough to stay on the GUI thread, with the same pixels.
constexpr int bandLines = 64;

// Calls `draw` with each band of `rect` no taller than `bandLines` device pixels, counted
// from `origin` so that the bands fall on whole pixels.
template <typename Draw>
void inBands(const QRectF& rect, double originY, double ratio, Draw&& draw)
{
    const double step = bandLines / ratio;
    const double first = originY + std::floor((rect.top() - originY) / step) * step;
    for (double top = first; top < rect.bottom(); top += step) {
        const QRectF band = rect.intersected(QRectF(rect.left(), top, rect.width(), step));
        if (!band.isEmpty())
            draw(band);
    }
}

// Whether the pinch softens its layer at `progress`: the softening then changes every pixel
// of it from one frame to the next.
bool softened(double progress)
{
    return 1.6 * progress >= 0.5;
}

// `image` stretched smoothly to twice its size on the page from the top left of `bounds`
// (on whole device pixels) at `opacity`. Each band is stretched beforehand into an image
// small enough to stay in the processor's cache and copied from there: blended the way an
// unscaled image is, which costs a fraction of resampling it on the page.
void drawDoubled(QPainter& painter, const QImage& image, const QRectF& bounds, double ratio, double opacity)
{
    const int rows = 2 * image.height();
    QImage band(2 * image.width(), std::min(bandLines, rows), QImage::Format_ARGB32_Premultiplied);
    if (band.isNull())
        return;
    band.setDevicePixelRatio(ratio);
    // A page clipped to a region of several parts (what a tick repaints) would make every
    // copy go through the region line by line; each copy is made within one rectangle of it
    // at a time instead, which the engine copies directly.
    const QRegion clip = painter.hasClipping() ? painter.clipRegion() : QRegion();
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    for (int top = 0; top < rows; top += bandLines) {
        const QRectF place(bounds.left(), bounds.top() + top / ratio, band.width() / ratio,
                           std::min(bandLines, rows - top) / ratio);
        const QRegion parts = clip.isEmpty() ? QRegion() : clip.intersected(place.toAlignedRect());
        if (painter.hasClipping() && parts.isEmpty())
            continue;
        const int written = SmoothDouble::rowsInto(image, top, band);
        const QRectF source(0, 0, band.width(), written);
        if (clip.rectCount() <= 1) {
            painter.drawImage(place, band, source);
            continue;
        }
        for (const QRect& part : parts) {
            painter.save();
            painter.setClipRect(part, Qt::IntersectClip);
            painter.drawImage(place, band, source);
            painter.restore();
        }
    }
    painter.restore();
}

// The cells' bounds with the layer's margin.
QRectF pinchBounds(const std::vector<PinchGrid::Cell>& cells)
{
    QRectF bounds;
    for (const PinchGrid::Cell& cell : cells)
        bounds = bounds.isNull() ? cell.target : bounds.united(cell.target);
    return bounds.adjusted(-pinchMargin, -pinchMargin, pinchMargin, pinchMargin);
}

// The cells of the page where they land now, within `within`, drawn on `target` at its
// opacity: each cell's own part of the page scaled onto its place, ink turning to copper
// as it is absorbed.
void drawCells(QPainter& target, const DistillStage::Run& run, const std::vector<PinchGrid::Cell>& cells,
               const QRectF& within, double originY, double ratio)
{
    const double opacity = target.opacity();
    const PinchCopper& copper = PinchCopper::of(run);
    // Rows of the snapshot per point of the page.
    const double inkRows = run.ink.height() / run.paper.height();
    // Where the silhouette is one flat colour over all the rows a cell's draw reads (its own,
    // and as far past them as half a device pixel beyond its place and the smoothing reach),
    // the cell's copper is that colour, filled; the colours are worked out together.
    // For each cell, the index of its colour among `fills` plus one; 0 where it is drawn.
    std::vector<size_t> flats(cells.size(), 0);
    std::vector<double> fillOpacities;
    if (copper.flat()) {
        for (size_t i = 0; i < cells.size(); ++i) {
            const PinchGrid::Cell& cell = cells[i];
            const double mix = PinchGrid::copperMix(cell.weight);
            if (!(mix > 0) || cell.target.intersected(within).isEmpty())
                continue;
            const double sy = cell.target.height() / cell.source.height();
            const double reach = 2 / (sy * ratio) + 2 / inkRows;
            const auto row = [&](double rows) { return static_cast<int>(std::clamp(rows, -1e9, 1e9)); };
            if (copper.opaqueRows(row(std::floor((cell.source.top() - run.paper.top() - reach) * inkRows)),
                                  row(std::ceil((cell.source.bottom() - run.paper.top() + reach) * inkRows)))) {
                fillOpacities.push_back(opacity * mix);
                flats[i] = fillOpacities.size();
            }
        }
    }
    const std::vector<QColor> fills = copper.fillsAt(fillOpacities);
    for (const PinchGrid::Cell& cell : cells) {
        const QRectF visible = cell.target.intersected(within);
        if (visible.isEmpty())
            continue;
        const double sx = cell.target.width() / cell.source.width();
        const double sy = cell.target.height() / cell.source.height();
        const double mix = PinchGrid::copperMix(cell.weight);
        const size_t flat = flats[static_cast<size_t>(&cell - cells.data())];
        inBands(visible, originY, ratio, [&](const QRectF& band) {
            target.save();
            target.setRenderHint(QPainter::SmoothPixmapTransform);
            target.setRenderHint(QPainter::Antialiasing, false);
            target.setClipRect(band, Qt::IntersectClip);
            target.translate(cell.target.left() - sx * cell.source.left(), cell.target.top() - sy * cell.source.top());
            target.scale(sx, sy);
            if (mix < 1) {
                target.setOpacity(opacity * (1 - mix));
                target.drawImage(run.paper, run.ink);
            }
            if (mix > 0) {
                if (flat) {
                    target.setOpacity(1);
                    target.fillRect(run.paper, fills[flat - 1]);
                } else {
                    target.setOpacity(opacity * mix);
                    target.drawImage(run.paper, run.copper);
                }
            }
            target.restore();
        });
    }
}

}  // namespace

void DistillOverlay::drawPinch(QPainter& painter, const DistillStage::Run& run, double progress, const QRectF& area)
{
    if (!run.hasImages() || !(progress < 1) || !DistillStage::pinchable(run.paper))
        return;
    const PinchGrid grid = PinchGrid::over(run.paper, PinchGrid::birthPoint(run.landing, run.paper));
    const std::vector<PinchGrid::Cell> cells = grid.cells(std::max(progress, 0.0));
    if (cells.empty())
        return;
    // Where the cells are drawn: only the area asked for, with room for the softening to
    // read its neighbours.
    QRectF bounds = pinchBounds(cells);
    if (!area.isNull())
        bounds = bounds.intersected(area.adjusted(-pinchMargin, -pinchMargin, pinchMargin, pinchMargin));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels, so that the layer lands on the screen's pixel grid.
    bounds = QRectF(QPointF(std::floor(bounds.left() * ratio), std::floor(bounds.top() * ratio)) / ratio,
                    QPointF(std::ceil(bounds.right() * ratio), std::ceil(bounds.bottom() * ratio)) / ratio);
    if (bounds.width() * ratio < 1 || bounds.height() * ratio < 1)
        return;
    // Nothing softens the cells yet: each goes straight onto the page, as it would have gone
    // onto a layer drawn whole. A page clipped to a region of many parts (what a tick
    // repaints) would cut every cell's draw out of that region anew; the layer then goes
    // through the region once instead.
    if (!softened(progress) && (!painter.hasClipping() || painter.clipRegion().rectCount() <= 1)) {
        drawCells(painter, run, cells, bounds, 0, ratio);
        return;
    }
    // Every draw below is made band by band (see `bandLines`), each clipped to its band.
    const auto banded = [&](QPainter& target, const QRectF& rect, double originY, double bandRatio, auto&& draw) {
        inBands(rect, originY, bandRatio, [&](const QRectF& band) {
            target.save();
            target.setClipRect(band, Qt::IntersectClip);
            draw();
            target.restore();
        });
    };
    // One layer of `size` pixels at `layerRatio` holding the cells, softened as a whole.
    const auto cellLayer = [&](QSize size, double layerRatio) {
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(layerRatio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.translate(-bounds.topLeft());
            drawCells(p, run, cells, bounds, bounds.top(), layerRatio);
        }
        return layer;
    };
    if (!softened(progress)) {
        const QImage layer = cellLayer((bounds.size() * ratio).toSize(), ratio);
        banded(painter, bounds, bounds.top(), ratio, [&] { painter.drawImage(bounds.topLeft(), layer); });
        return;
    }
    const double soft = std::clamp(progress, 0.0, 1.0);
    if (ratio >= 2) {
        // On a sharp screen the softened pinch is made at half the screen's resolution, where
        // each of its pixels is the mean of four of the screen's, and stretched back smoothly
        // once: the same softening as below, a quarter of the pixels drawn. Its sharp part
        // and its softened copy are then one image; drawn at this opacity, an opaque pixel
        // lets through as much of what lies behind as the two drawn in turn.
        const double layerRatio = ratio / 2;
        const QImage layer = cellLayer(QSize(static_cast<int>(std::ceil(bounds.width() * layerRatio)) + 1,
                                             static_cast<int>(std::ceil(bounds.height() * layerRatio)) + 1),
                                       layerRatio);
        drawDoubled(painter, layer, bounds, ratio, 1 - soft + soft * soft);
        return;
    }
    const QImage layer = cellLayer((bounds.size() * ratio).toSize(), ratio);
    // A light blur of the whole layer: each pixel averaged with its neighbours, by way of
    // a copy at half the size (each of its pixels the mean of four) stretched back smoothly.
    QImage half(layer.size() / 2 + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    {
        QPainter p(&half);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRectF target(QPointF(0, 0), QSizeF(layer.size()) / 2);
        banded(p, target, 0, 1, [&] { p.drawImage(target, layer); });
    }
    drawDoubled(painter, half, bounds, ratio, soft);
    banded(painter, bounds, bounds.top(), ratio, [&] {
        painter.setOpacity(painter.opacity() * (1 - soft));
        painter.drawImage(bounds.topLeft(), layer);
    });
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

QRegion DistillOverlay::frameBounds(const DistillStage::Run& run, double seconds, bool reduceMotion)
{
    if (reduceMotion || !run.hasImages()) {
        if (DistillKeyframes::washLevel(seconds) > 0 && DistillStage::pinchable(run.paper))
            return QRegion(run.paper.toAlignedRect().adjusted(-1, -1, 1, 1));
        return {};
    }
    return pinchRegion(run, seconds) + dropRegion(run, seconds);
}

QRegion DistillOverlay::changedBetween(const DistillStage::Run& run, double from, double to, bool reduceMotion)
{
    if (reduceMotion || !run.hasImages())
        return frameBounds(run, from, reduceMotion) + frameBounds(run, to, reduceMotion);
    QRegion region = dropRegion(run, from) + dropRegion(run, to);
    const auto progressAt = [](double seconds) {
        return seconds < DistillFrame::length ? std::max(DistillFrame::at(seconds).funnel, 0.0) : 1.0;
    };
    const double p0 = progressAt(from);
    const double p1 = progressAt(to);
    if (softened(p0) || softened(p1))
        return region + pinchRegion(run, from) + pinchRegion(run, to);
    // Unsoftened, a cell none of whose corners has moved is the page itself, the same in both
    // frames: only the cells that move change, anywhere between their own place on the page
    // and where they are now (each corner travels straight towards the birth point).
    if (!DistillStage::pinchable(run.paper))
        return region;
    const PinchGrid grid = PinchGrid::over(run.paper, PinchGrid::birthPoint(run.landing, run.paper));
    for (const double progress : {p0, p1}) {
        if (!(progress < 1))
            continue;
        for (const PinchGrid::Cell& cell : grid.cells(progress))
            if (cell.weight > 0)
                region += cell.target.united(cell.source)
                              .adjusted(-pinchMargin, -pinchMargin, pinchMargin, pinchMargin)
                              .toAlignedRect();
    }
    return region;
}

QRegion DistillOverlay::pinchRegion(const DistillStage::Run& run, double seconds)
{
    if (!run.hasImages() || !(seconds < DistillFrame::length) || !DistillStage::pinchable(run.paper))
        return {};
    const DistillFrame f = DistillFrame::at(seconds);
    if (!(f.funnel < 1))
        return {};
    const PinchGrid grid = PinchGrid::over(run.paper, PinchGrid::birthPoint(run.landing, run.paper));
    const std::vector<PinchGrid::Cell> cells = grid.cells(std::max(f.funnel, 0.0));
    if (cells.empty())
        return {};
    return QRegion(pinchBounds(cells).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRegion DistillOverlay::dropRegion(const DistillStage::Run& run, double seconds)
{
    QRegion region;
    if (!(seconds < DistillFrame::length))
        return region;
    const DistillFrame f = DistillFrame::at(seconds);
    // The drop with its shadow (3 points of blur, 2 down), as drawDrop places it.
    const double w = (1 + 0.5 * f.squash) * 16 * f.dropScale;
    if (w > 0.5 && f.dropOpacity > 0) {
        const double top = PinchGrid::birthPoint(run.landing, run.paper).y();
        const double centreY = top + f.dropFall * ((run.landing.y() - 6) - top);
        const double h = (1 - 0.4 * f.squash) * 22 * f.dropScale * (1 + 0.18 * f.dropFall);
        const QRectF drop(run.landing.x() - w / 2, centreY - h / 2, w, h);
        if (PaperShapes::drawable(drop))
            region += drop.adjusted(-8, -8, 8, 10).toAlignedRect();
    }
    if (f.ripple > 0 && f.ripple < 1) {
        const double reach = 10 + 26 * f.ripple + 2;
        region += QRectF(run.landing - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
    }
    return region;
}

void DistillOverlay::drawRun(QPainter& painter, const DistillStage::Run& run, double seconds, bool reduceMotion,
                             const QColor& accent, const QRectF& area)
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
    drawPinch(painter, run, f.funnel, area);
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

void DistillOverlay::paintEvent(QPaintEvent* event)
{
    // The pixels repainted now show this frame; the rest still show earlier ones.
    painted_ -= event->region();
    const std::optional<DistillStage::Run>& run = stage_.run();
    if (!run)
        return;
    const double seconds = runSeconds();
    const bool reduced = Motion::reduceMotion();
    painted_ += frameBounds(*run, seconds, reduced);
    shownSeconds_ = seconds;
    QPainter painter(this);
    drawRun(painter, *run, seconds, reduced, Color::brandAccent().resolved(this), event->rect());
}

}  // namespace ostrel
