/*
 * Runs one distill sequence at a time, from request to rest, on the scheduler's clock. distill()
 * takes the snapshot and publishes the run; land() waits for the touch, then calls arrive() for
 * the sound, the count and the acknowledgement. Later steps clear the run and let release() drop
 * the acknowledgements. The keyboard path shows no run and goes straight to arrive(). Both paths
 * keep their pending work in ackTask_, so a new request cancels what the previous one still had to
 * do.
 */
#include "app/paper/DistillStage.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"

#include <QPainter>

#include <chrono>
#include <cmath>
#include <memory>

namespace ostrel {

namespace {

Scheduler::Duration seconds(double value)
{
    return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}

}  // namespace

DistillStage::DistillStage(Scheduler& scheduler, QWidget* column, std::function<void()> drip, QObject* parent)
    : QObject(parent), scheduler_(scheduler), column_(column), drip_(std::move(drip))
{
}

DistillStage::~DistillStage()
{
    ackTask_.cancel();
}

double DistillStage::now() const
{
    return std::chrono::duration<double>(scheduler_.now().time_since_epoch()).count();
}

void DistillStage::setPaperFrame(const QRectF& frame)
{
    // QRectF compares fuzzily, so a change of rounding size emits nothing.
    if (frame == paperFrame_)
        return;
    paperFrame_ = frame;
    emit paperFrameChanged();
}

void DistillStage::setCopyPoint(const QPointF& point)
{
    if (point == copyPoint_)
        return;
    copyPoint_ = point;
    emit copyPointChanged();
}

void DistillStage::setExportPoint(const QPointF& point)
{
    if (point == exportPoint_)
        return;
    exportPoint_ = point;
    emit exportPointChanged();
}

void DistillStage::setRun(std::optional<Run> run)
{
    // Only clearing an already empty run is silent; a new run is announced even when it looks like
    // the last one.
    if (!run && !run_)
        return;
    run_ = std::move(run);
    // Stored before the signal, so a listener that reads runStartedAt() gets the start of this
    // run. Clearing leaves the old value in place.
    if (run_)
        runStartedAt_ = now();
    emit runChanged();
}

void DistillStage::setDraining(bool draining)
{
    if (draining == draining_)
        return;
    draining_ = draining;
    emit drainingChanged();
}

bool DistillStage::pinchable(const QRectF& paper)
{
    // NaN would fail the size tests by itself, but an infinite width would pass them, hence the
    // finite checks.
    return std::isfinite(paper.x()) && std::isfinite(paper.y()) && std::isfinite(paper.width()) &&
           std::isfinite(paper.height()) && paper.width() >= 1 && paper.height() >= 1;
}

QImage DistillStage::capture() const
{
    if (!column_ || !column_->isVisible() || !pinchable(paperFrame_))
        return {};
    if (pageCapture_) {
        const QImage page = pageCapture_();
        if (!page.isNull())
            return page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Rounds outwards to whole pixels, then clips to the column: x 10.4 with width 20.2 grabs from
    // 10 to 31. A page scrolled fully out of the column leaves nothing to grab.
    const QRect area = paperFrame_.toAlignedRect().intersected(column_->rect());
    if (area.width() < 1 || area.height() < 1)
        return {};
    QImage image = column_->grab(area).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage DistillStage::copperSilhouette(const QImage& image, const QColor& accent)
{
    if (image.isNull())
        return {};
    QImage silhouette(image.size(), QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(image.devicePixelRatio());
    silhouette.fill(Qt::transparent);
    QPainter painter(&silhouette);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), image);
    // SourceAtop keeps the alpha already drawn, so under an opaque accent a pixel of alpha 128
    // stays at 128 and changes only its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), accent.isValid() ? accent : QColor(255, 149, 0));
    return silhouette;
}

void DistillStage::distill(Target target, bool reduceMotion, bool keyboard)
{
    const QPointF landing = target == Target::exportFile ? exportPoint_ : copyPoint_;
    if (keyboard) {
        // No timed landing here: any running sequence is stopped and its visuals cleared before
        // the acknowledgement shows, and one timer ends it.
        ackTask_.cancel();
        setRun(std::nullopt);
        setDraining(false);
        arrive(target);
        const QPointer<DistillStage> self(this);
        ackTask_ = scheduler_.schedule(seconds(1.55), [self] {
            if (self)
                self->release();
        });
        return;
    }
    Run run{QUuid::createUuid(), target, {}, {}, paperFrame_, landing};
    if (reduceMotion) {
        setRun(run);
        land(target, 0.12);
        return;
    }
    // A page that was never measured, or is too small, goes on without images (the wash).
    run.ink = capture();
    if (!run.ink.isNull()) {
        const ColorScheme scheme = column_ ? colorSchemeOf(column_) : systemColorScheme();
        run.copper = copperSilhouette(run.ink, Color::brandAccent().resolved(scheme));
    }
    // Follows the capture because draining raises the veil over the page, and a grab made under it
    // could show a blank sheet.
    setDraining(!run.ink.isNull());
    setRun(std::move(run));
    land(target, 0.66);
}

void DistillStage::land(Target target, double after)
{
    ackTask_.cancel();
    // One chain of timers stands for the sequence; each step checks it was not cancelled.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const QPointer<DistillStage> self(this);
    const Scheduler::Handle chain(cancelled);
    ackTask_ = chain;
    scheduler_.schedule(seconds(after), [self, cancelled, target, after] {
        if (!self || cancelled->load())
            return;
        self->setDraining(false);
        self->arrive(target);
        // Counts from the landing, so the run clears at the same moment whatever the delay: 0.66 +
        // 0.25 and 0.12 + 0.79 both give 0.91 seconds. The release follows 1.3 seconds later, at
        // 2.21.
        self->scheduler_.schedule(seconds(0.86 - after + 0.05), [self, cancelled] {
            if (!self || cancelled->load())
                return;
            self->setRun(std::nullopt);
            self->scheduler_.schedule(seconds(1.3), [self, cancelled] {
                if (!self || cancelled->load())
                    return;
                self->release();
            });
        });
    });
}

void DistillStage::arrive(Target target)
{
    // The desktop has no haptic engine: the tick is left out, the drip plays.
    if (drip_)
        drip_();
    // The target first: whoever counts the landings reads where this one landed.
    if (lastLanded_ != target) {
        lastLanded_ = target;
        emit lastLandedChanged();
    }
    // Counts repeated landings on the same target too, which lastLandedChanged does not report.
    ++landings_;
    emit landingsChanged();
    if (target == Target::exportFile) {
        if (!exportAcknowledged_) {
            exportAcknowledged_ = true;
            emit exportAcknowledgedChanged();
        }
    } else if (!copyAcknowledged_) {
        copyAcknowledged_ = true;
        emit copyAcknowledgedChanged();
    }
}

void DistillStage::release()
{
    // Both flags can be set when a second request for the other target cancelled the first one's
    // release.
    if (copyAcknowledged_) {
        copyAcknowledged_ = false;
        emit copyAcknowledgedChanged();
    }
    if (exportAcknowledged_) {
        exportAcknowledged_ = false;
        emit exportAcknowledgedChanged();
    }
}

}  // namespace ostrel
