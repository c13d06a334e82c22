/*
 * Paints the timeline chart from two inputs: the conversation's bins, which it borrows, and a
 * Picture holding x positions and flags already worked out by the panel. Setting either one
 * schedules a repaint, and a new picture or size also moves the two child widgets. Painting runs
 * from back to front: band, bars, limit line and caption, handles, focus ring, hover line. The
 * bars come from two pixmaps of the full chart that are clipped to the range, so moving a bound
 * changes the clips and not the bars. TimelineAxis is independent of the chart and draws its
 * labels from a date range alone.
 */
#include "app/timeline/TimelineChart.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/timeline/TimelineAccessibility.h"
#include "app/timeline/TimelinePointerLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ostrel {

namespace {

constexpr double outsideOpacity = 0.3;
constexpr double bandOpacity = 0.08;
constexpr double beforeLimitOpacity = 0.36;
constexpr double hoverOpacity = 0.35;
// The band and the focus ring share a corner radius that runs from this value to the expanded one
// with the openness: at 0.5 it is 4 + (6 - 4) * 0.5 = 5.
constexpr qreal collapsedRadius = 4;
constexpr qreal expandedRadius = 6;
constexpr qreal limitWidth = 1.5;
constexpr qreal dash = 3;
constexpr qreal captionPadX = 6;
constexpr qreal captionPadY = 2;
constexpr double captionFillOpacity = 0.94;
constexpr double captionEdgeOpacity = 0.35;
constexpr qreal captionEdge = 0.5;
constexpr double handleEdgeOpacity = 0.6;
constexpr double handleShadowOpacity = 0.15;
constexpr qreal markerWidth = 6;
constexpr qreal focusRing = 1.5;

// Limits drawing to the columns from left to right. Each call replaces the clip before it, so
// calls can follow one another without a restore. A right edge before the left gives an empty
// clip, and nothing is drawn.
void clipTo(QPainter& painter, qreal left, qreal right, const QRectF& area)
{
    painter.setClipRect(QRectF(left, area.top(), std::max<qreal>(right - left, 0), area.height()));
}

}  // namespace

// Draws with whatever opacity the painter has, which is how the handles fade, and leaves the
// painter's pen and brush changed.
void TimelineChart::paintHandle(QPainter& painter, qreal x, const QRectF& area, const QWidget* widget)
{
    // A bound at either end of the chart stands its whole handle (with its shadow) inside it.
    const qreal centre = TimelineGeometry::handleCentre(x, area.left(), area.right());
    const QRectF rect(centre - TimelineGeometry::handleWidth / 2, area.center().y() - TimelineGeometry::handleHeight / 2,
                      TimelineGeometry::handleWidth, TimelineGeometry::handleHeight);
    const qreal radius = TimelineGeometry::handleWidth / 2;
    // A soft shadow one point down: two widening translucent capsules.
    painter.setPen(Qt::NoPen);
    // The wider capsule is the fainter one: spread 1 grows the handle by 0.5 on each side at
    // opacity 0.15, spread 2 by 1 at 0.075. Where they overlap the shadow is darkest, next to the
    // handle.
    for (const qreal spread : {1.0, 2.0}) {
        QColor shadow(Qt::black);
        shadow.setAlphaF(static_cast<float>(handleShadowOpacity / spread));
        painter.setBrush(shadow);
        const QRectF blurred = rect.translated(0, 1).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        painter.drawRoundedRect(blurred, radius + spread / 2, radius + spread / 2);
    }
    painter.setBrush(Color::paperSheet().resolved(widget));
    painter.setPen(QPen(Color::brandAccent().opacity(handleEdgeOpacity).resolved(widget), 1));
    // The outline is 1 wide and centred on its path, so the path is drawn in by half of that to
    // keep the stroke inside the handle's rectangle.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

TimelineLimitMarker::TimelineLimitMarker(QWidget* parent) : QWidget(parent)
{
    installTimelineAccessibility();
    // The marker exists for the accessibility tree alone, so it takes neither mouse events nor
    // keyboard focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

TimelineChart::TimelineChart(RelationshipTimeline& panel, QWidget* parent)
    : QWidget(parent), pointer_(new TimelinePointerLayer(panel, this)), marker_(new TimelineLimitMarker(this))
{
    // Parts of the widget, such as the caption room, are left unpainted, so Qt must go on clearing
    // the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    marker_->hide();
    // The marker is created after the pointer layer and would otherwise lie above it.
    pointer_->raise();
}

void TimelineChart::setTimeline(const ConversationTimeline& timeline)
{
    // Only the address is kept: the timeline must outlive the chart's use of it, and a change made
    // to it in place shows at the next repaint, not by itself.
    timeline_ = &timeline;
    update();
}

QRectF TimelineChart::area() const
{
    // A widget 60 high has a chart area from 9 to 60. One lower than the caption room gets a
    // height of zero, never a negative one.
    return QRectF(0, captionRoom, width(), std::max(height() - captionRoom, 0));
}

void TimelineChart::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    // The marker's place, visibility and name come from the picture, so they are updated along
    // with it and not left until the next resize.
    placeChildren();
    update();
}

void TimelineChart::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void TimelineChart::placeChildren()
{
    const QRect chartArea = area().toAlignedRect();
    pointer_->setGeometry(chartArea);
    // Both conditions are needed, as a limit can be flagged without a position. The unclamped
    // position is used here and for the drawn line, so the two stay together.
    marker_->setVisible(picture_.showsLimit && picture_.fitX);
    if (picture_.fitX)
        marker_->setGeometry(QRectF(*picture_.fitX - markerWidth / 2, chartArea.top(), markerWidth, chartArea.height())
                                 .toAlignedRect());
    marker_->setAccessibleName(picture_.limitName);
}

void TimelineChart::paintEvent(QPaintEvent*)
{
    if (timeline_ == nullptr)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chartArea = area();
    const qreal w = chartArea.width();
    const Picture& p = picture_;
    const qreal lo = p.band.lo;
    const qreal hi = p.band.hi;

    // The range band.
    const qreal radius = collapsedRadius + (expandedRadius - collapsedRadius) * p.openness;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::brandAccent().opacity(bandOpacity).resolved(this));
    painter.drawRoundedRect(QRectF(lo, chartArea.top(), std::max<qreal>(hi - lo, 0), chartArea.height()), radius, radius);

    // The two bar layers, each drawn once and cut here.
    BinsChart::Key key{timeline_->bins, timeline_->peak, timeline_->domain(), chartArea.size().toSize(),
                       devicePixelRatioF(), Color::textSecondary().opacity(outsideOpacity).resolved(this).rgba()};
    // The two layers differ in colour only, so one key serves both. It is moved into the second
    // call and must not be read after that.
    const QPixmap& grey = outside_.layer(key);
    key.color = Color::brandAccent().resolved(this).rgba();
    const QPixmap& accent = inside_.layer(std::move(key));
    const QPointF origin = chartArea.topLeft();
    // The clip and the opacity are undone before the caption is drawn, since it rises above the
    // chart area and would be cut off.
    painter.save();
    clipTo(painter, 0, std::max<qreal>(lo, 0), chartArea);
    painter.drawPixmap(origin, grey);
    clipTo(painter, hi, w, chartArea);
    painter.drawPixmap(origin, grey);
    // With a band from 40 to 200 and clampedFitX at 90, grey bars fill 0 to 40 and 200 to the
    // right edge, faint accent bars 40 to 90 and full ones 90 to 200. clampedFitX has to lie
    // within the band, because the accent parts meet at it.
    clipTo(painter, lo, std::max(p.clampedFitX, lo), chartArea);
    painter.setOpacity(beforeLimitOpacity);
    painter.drawPixmap(origin, accent);
    clipTo(painter, std::min(p.clampedFitX, hi), hi, chartArea);
    painter.setOpacity(1);
    painter.drawPixmap(origin, accent);
    painter.restore();

    // The limit line and its caption.
    if (p.showsLimit && p.fitX) {
        const QColor over = Color::meterOver().resolved(this);
        QPen pen(over, limitWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt measures dash patterns in pen widths, hence the division: 3 / 1.5 = 2 widths, which
        // is 3 points of dash and 3 of gap. The flat caps keep the dashes from growing into the
        // gaps.
        pen.setDashPattern({dash / limitWidth, dash / limitWidth});
        painter.setPen(pen);
        painter.drawLine(QPointF(*p.fitX, chartArea.top()), QPointF(*p.fitX, chartArea.bottom()));
        if (!p.caption.isEmpty() && p.openness > 0) {
            painter.save();
            // The caption fades in with the panel, while the line itself stays at full strength
            // when collapsed.
            painter.setOpacity(p.openness);
            const QFont font = ostrel::font(FontRole::caption2Semibold);
            const QFontMetricsF metrics(font);
            const qreal captionWidth = metrics.horizontalAdvance(p.caption) + 2 * captionPadX;
            const qreal captionHeight = metrics.height() + 2 * captionPadY;
            const QRectF capsule(TimelineGeometry::captionLeft(captionWidth, *p.fitX, w),
                                 chartArea.top() - TimelineGeometry::captionAbove, captionWidth, captionHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::paperSheet().opacity(captionFillOpacity).resolved(this));
            painter.drawRoundedRect(capsule, captionHeight / 2, captionHeight / 2);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Color::meterOver().opacity(captionEdgeOpacity).resolved(this), captionEdge));
            const qreal inset = captionEdge / 2;
            painter.drawRoundedRect(capsule.adjusted(inset, inset, -inset, -inset), captionHeight / 2 - inset,
                                    captionHeight / 2 - inset);
            painter.setFont(font);
            painter.setPen(over);
            painter.drawText(capsule, Qt::AlignCenter, p.caption);
            painter.restore();
        }
    }

    // The handles, fading with the panel.
    if (p.openness > 0) {
        painter.save();
        painter.setOpacity(p.openness);
        paintHandle(painter, lo, chartArea, this);
        paintHandle(painter, hi, chartArea, this);
        painter.restore();
    }

    // Keyboard focus on the pointer layer: a ring around the chart.
    if (pointer_->hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().resolved(this), focusRing));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = focusRing / 2;
        painter.drawRoundedRect(chartArea.adjusted(inset, inset, -inset, -inset), radius, radius);
    }

    // The hover line.
    if (p.hoverX) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::textPrimary().opacity(hoverOpacity).resolved(this));
        painter.drawRect(QRectF(*p.hoverX, chartArea.top(), 1, chartArea.height()));
    }
}

TimelineAxis::TimelineAxis(QWidget* parent) : QWidget(parent)
{
    installTimelineAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimelineAxis::setDomain(DateRange domain)
{
    // An unchanged domain costs no repaint.
    if (domain == domain_)
        return;
    domain_ = domain;
    update();
}

void TimelineAxis::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(ostrel::font(FontRole::caption2));
    painter.setPen(Color::textSecondary().resolved(this));
    const QFontMetricsF metrics(painter.font());
    // Ticks are worked out for the current width at each paint, so a resize needs no handling of
    // its own.
    for (const TimelineGeometry::Tick& tick : TimelineGeometry::axisTicks(domain_, width())) {
        const QString label = QString::fromStdString(tick.label);
        // drawText takes the baseline, so the ascent puts the top of the text at the top of the
        // widget.
        painter.drawText(QPointF(tick.x, metrics.ascent()), label);
    }
}

}  // namespace ostrel
