#pragma once

// The collapsible strip in the page header that charts the open conversation's messages
// over time: a 20-point strip while collapsed; expanded, a header row, the 72-point chart
// and its calendar labels. A drag, a click, keys or a screen reader's adjustment choose the
// page's date range, which reaches the model only as the preset All or a custom range.
//
// The page makes one per open conversation and wires it to its window: the window's
// expanded flag goes in through setExpanded() and comes back out through
// expandedChanged(); Trim to Fit goes out through trimToFit() to the window's own
// handler; the page's fit calibration comes in through setRatio().

// Qt's moc needs none of these, and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/timeline/TimelineGesture.h"
#include "app/timeline/TimelineScene.h"
#include "app/timeline/TimelineState.h"
#endif

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ostrel {

class AppModel;
class ExactDatesPanel;
class MotionValue;
class Scheduler;
class TimelineAxis;
class TimelineChart;
class TimelineHeader;

class RelationshipTimeline : public QWidget {
    Q_OBJECT
public:
    using DragMode = TimelineDragMode;

    RelationshipTimeline(AppModel& model, Scheduler& scheduler, QWidget* parent = nullptr);
    ~RelationshipTimeline() override;

    // The window's expanded flag. Setting it shows it (animated unless under a key, a drag
    // or instant motion); it does not emit expandedChanged().
    bool expanded() const { return state_.expanded; }
    void setExpanded(bool expanded);
    // The calibration of the byte estimate the page measures.
    void setRatio(double ratio);

    // The panel's own expand and collapse, which tell the window.
    void expand();
    void collapse();
    // Writes a chosen range to the model's scope and drops the brush.
    void commit(DateRange range);

    // The pointer layer's gestures and the screen reader's actions.
    void dragChanged(double startX, double currentX, double width);
    void dragEnded();
    TimelineGesture::Cursor hover(double x, double width);
    void hoverLeft();
    void click();
    void defaultAction();
    void adjust(TimelineGesture::Adjustment direction);
    // Opens or closes the exact-dates popover under the dates button.
    void setShowingDates(bool showing);

    QString hint() const;
    QString summary() const;

    const TimelineState& state() const { return state_; }
    const TimelineScene& scene() const { return scene_; }
    TimelineHeader* header() const { return header_; }
    TimelineChart* chart() const { return chart_; }
    TimelineAxis* axis() const { return axis_; }
    ExactDatesPanel* datesPanel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The panel expanded or collapsed itself; the window's flag should follow.
    void expandedChanged(bool expanded);
    // The header's Trim to Fit, for the window's own handler.
    void trimToFit();
    // The spoken summary changed; screen readers are told its new value.
    void summaryChanged(const QString& summary);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A Left or Right on the range this view shows.
    void adjustShown(TimelineGesture::Adjustment direction);
    void followModel();
    // Speaks to a reader on the timeline what its range became, once the model's figures
    // answer it: after a key, what the key did; otherwise a summary that changed.
    void speakSettled(const QString& summary);
    void followTimeline();
    // Shows the state: header texts, chart picture, tooltips; animates what moved.
    void refresh(bool animateRange);
    void setState(TimelineState state, bool animateRange);
    void moveOpenness(bool animated);
    void layOut();
    int headerHeight() const;
    int heightFor(double openness) const;
    double openness() const;

    AppModel& model_;
    Scheduler& scheduler_;
    TimelineScene scene_;
    TimelineState state_;
    TimelineHeader* header_;
    TimelineChart* chart_;
    TimelineAxis* axis_;
    MotionValue* openness_;
    MotionValue* band_;   // the band's ends as fractions of the width
    MotionValue* limit_;  // the limit's x as a fraction of the width
    QString spokenSummary_;  // the summary screen readers last heard of
    // A Left or Right waiting for its range to settle: the summary and start before it, and
    // the start it chose.
    struct KeyMove {
        QString summaryBefore;
        Date startBefore;
        Date startAfter;
    };
    std::optional<KeyMove> keyMove_;
    QString settledSummary_;  // the summary when the model's figures last answered the range
    QPointer<ExactDatesPanel> dates_;
    // The dates title is formatted again only when its range or the year it is read in moves.
    std::optional<DateRange> datesTitleFor_;
    Date datesTitleNow_;
    QString datesTitle_;
};

}  // namespace ostrel
