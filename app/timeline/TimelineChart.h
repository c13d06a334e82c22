#pragma once

// The chart area of the relationship timeline: the range band, the bars outside and inside
// the range, the limit line with its caption, the handles and the hover line, painted from
// one picture the panel hands it, with the pointer layer and the limit line's spoken
// element as its two children.

// Qt's moc needs none of these, and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/timeline/BinsChart.h"
#include "app/timeline/TimelineGeometry.h"

#include "ostrelkit/fit/ConversationTimeline.h"
#endif

#include <QWidget>

#include <optional>

class QPainter;

namespace ostrel {

class RelationshipTimeline;
class TimelinePointerLayer;

// The limit line as screen readers find it: an element named after the limit, nothing drawn.
class TimelineLimitMarker : public QWidget {
    Q_OBJECT
public:
    explicit TimelineLimitMarker(QWidget* parent);
};

class TimelineChart : public QWidget {
    Q_OBJECT
public:
    // Everything one paint shows; x positions in points from the chart's leading edge.
    struct Picture {
        double openness = 0;  // 0 collapsed … 1 expanded
        TimelineGeometry::Span band;
        std::optional<double> fitX;
        double clampedFitX = 0;
        bool showsLimit = false;
        QString caption;  // the limit caption; empty: none
        QString limitName;
        std::optional<double> hoverX;
    };

    // Room above the chart area for the limit caption, which rises above the chart.
    static constexpr int captionRoom = 9;

    TimelineChart(RelationshipTimeline& panel, QWidget* parent);

    void setTimeline(const ConversationTimeline& timeline);
    void setPicture(Picture picture);
    const Picture& picture() const { return picture_; }
    // The chart area inside the widget, below the caption room.
    QRectF area() const;
    TimelinePointerLayer* pointerLayer() const { return pointer_; }
    TimelineLimitMarker* limitMarker() const { return marker_; }
    // How often each bar layer has been drawn.
    int layerDraws() const { return outside_.draws() + inside_.draws(); }
    // Draws a range handle for the bound at `x` on `area`, whole even at the area's ends.
    static void paintHandle(QPainter& painter, qreal x, const QRectF& area, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    const ConversationTimeline* timeline_ = nullptr;
    Picture picture_;
    BinsChart outside_;
    BinsChart inside_;
    TimelinePointerLayer* pointer_;
    TimelineLimitMarker* marker_;
};

// The row of calendar labels under the chart; screen readers skip it.
class TimelineAxis : public QWidget {
    Q_OBJECT
public:
    explicit TimelineAxis(QWidget* parent);
    void setDomain(DateRange domain);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DateRange domain_;
};

}  // namespace ostrel
