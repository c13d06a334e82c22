#pragma once

// The per-window state and clock of the distill effect that ends every copy and every
// saved file: where the page and the landing buttons are, the run being drawn, the flags
// the buttons show, and the one pending sequence from start to arrival and back to rest.
// Positions are in the transcript column's coordinates.


#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"

#include <functional>
#include <optional>

namespace ostrel {

class DistillStage : public QObject {
    Q_OBJECT
public:
    enum class Target { copy, exportFile };

    struct Run {
        QUuid id;
        Target target = Target::copy;
        QImage ink;  // null when nothing was pinched
        QImage copper;
        QRectF paper;
        QPointF landing;
        bool hasImages() const { return !ink.isNull() && !copper.isNull(); }
    };

    // `column` is the transcript column the effect draws over (it may be null); `drip`
    // plays the drip sound (the style kit's Feedback) and may be empty.
    DistillStage(Scheduler& scheduler, QWidget* column, std::function<void()> drip = {}, QObject* parent = nullptr);
    ~DistillStage() override;

    QWidget* column() const { return column_; }
    QRectF paperFrame() const { return paperFrame_; }
    QPointF copyPoint() const { return copyPoint_; }
    QPointF exportPoint() const { return exportPoint_; }
    const std::optional<Run>& run() const { return run_; }
    bool draining() const { return draining_; }
    bool copyAcknowledged() const { return copyAcknowledged_; }
    bool exportAcknowledged() const { return exportAcknowledged_; }
    int landings() const { return landings_; }
    std::optional<Target> lastLanded() const { return lastLanded_; }
    // When the current run started, on the scheduler's clock in seconds.
    double runStartedAt() const { return runStartedAt_; }
    double now() const;
    Scheduler& scheduler() { return scheduler_; }

    void setPaperFrame(const QRectF& frame);
    // How the page is captured, without the bands its floating chrome covers; without one,
    // or when it gives nothing, the column is captured within the paper frame.
    void setPageCapture(std::function<QImage()> capture) { pageCapture_ = std::move(capture); }
    void setCopyPoint(const QPointF& point);
    void setExportPoint(const QPointF& point);

    // Starts the effect towards `target`; returns at once.
    void distill(Target target, bool reduceMotion, bool keyboard);

    // The snapshot with every opaque pixel turned to the accent colour, keeping its alpha.
    static QImage copperSilhouette(const QImage& image, const QColor& accent);
    // Whether a page frame can be pinched: at least 1 point each way and finite.
    static bool pinchable(const QRectF& paper);

signals:
    void paperFrameChanged();
    void copyPointChanged();
    void exportPointChanged();
    void runChanged();
    void drainingChanged();
    void copyAcknowledgedChanged();
    void exportAcknowledgedChanged();
    void landingsChanged();
    void lastLandedChanged();

private:
    QImage capture() const;
    void land(Target target, double after);
    void arrive(Target target);
    void release();
    void setRun(std::optional<Run> run);
    void setDraining(bool draining);

    Scheduler& scheduler_;
    QPointer<QWidget> column_;
    std::function<void()> drip_;
    QRectF paperFrame_;
    std::function<QImage()> pageCapture_;
    QPointF copyPoint_;
    QPointF exportPoint_;
    std::optional<Run> run_;
    double runStartedAt_ = 0;
    bool draining_ = false;
    bool copyAcknowledged_ = false;
    bool exportAcknowledged_ = false;
    int landings_ = 0;
    std::optional<Target> lastLanded_;
    Scheduler::Handle ackTask_;
};

}  // namespace ostrel
