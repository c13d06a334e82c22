/*
 * Keeps a chart of the conversation in step with the model and turns gestures, keys and picked
 * dates into the model's date range. The scene holds what came from the model, and the state holds
 * what the user is doing here, such as a brush or a hover. Handlers change one of the two and then
 * call refresh(), which derives the header, chart, axis and spoken texts from both. A chosen range
 * goes to the model through commit(), and the model's signals bring the result back through
 * followModel(). Three animated values drive the height, the band and the limit, and each tick
 * runs refresh() again.
 */
#include "app/timeline/RelationshipTimeline.h"

#include "app/model/AppModel.h"
#include "app/platform/Scheduler.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/timeline/ExactDatesPanel.h"
#include "app/timeline/TimelineAccessibility.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelineCommit.h"
#include "app/timeline/TimelineFigures.h"
#include "app/timeline/TimelineHeader.h"
#include "app/timeline/TimelineKeys.h"
#include "app/timeline/TimelinePointerLayer.h"

#include <QAccessible>
#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ostrel {

namespace {

constexpr int popoverGap = 6;
constexpr int preferredWidth = 480;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

}  // namespace

RelationshipTimeline::RelationshipTimeline(AppModel& model, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      model_(model),
      scheduler_(scheduler),
      scene_(TimelineScene::of(model, 1, scheduler.currentDate())),
      header_(new TimelineHeader(this)),
      chart_(new TimelineChart(*this, this)),
      axis_(new TimelineAxis(this)),
      openness_(new MotionValue(0.0, this)),
      band_(new MotionValue(QPointF(0, 1), this)),
      limit_(new MotionValue(0.0, this))
{
    installTimelineAccessibility();
    setAccessibleName("Relationship timeline");
    // layOut() casts these two effects without a check, so both rows must have an opacity effect
    // before it first runs.
    header_->setGraphicsEffect(new QGraphicsOpacityEffect(header_));
    axis_->setGraphicsEffect(new QGraphicsOpacityEffect(axis_));
    // The chart's widget reaches up over the header row by captionRoom, so it has to be stacked
    // above the header.
    chart_->raise();
    chart_->setTimeline(scene_.timeline);

    // An openness tick changes the geometry and needs layOut(), which ends in a refresh. Ticks of
    // the other two only need the refresh, with false because a tick must not start an animation
    // of its own.
    connect(openness_, &MotionValue::changed, this, &RelationshipTimeline::layOut);
    connect(band_, &MotionValue::changed, this, [this] { refresh(false); });
    connect(limit_, &MotionValue::changed, this, [this] { refresh(false); });
    connect(header_, &TimelineHeader::datesRequested, this, [this] { setShowingDates(true); });
    connect(header_, &TimelineHeader::trimToFitRequested, this, &RelationshipTimeline::trimToFit);
    connect(header_, &TimelineHeader::doneRequested, this, &RelationshipTimeline::collapse);
    // The model's figures settle when the last of its render, payload and trim ends.
    for (const auto signal : {&AppModel::targetChanged, &AppModel::planChanged, &AppModel::presetChanged,
                              &AppModel::customRangeChanged, &AppModel::meterChanged, &AppModel::statsChanged,
                              &AppModel::conversationSpanChanged, &AppModel::recordsSpanChanged,
                              &AppModel::scopeRenderInFlightChanged, &AppModel::isRenderingTranscriptChanged,
                              &AppModel::trimInFlightChanged})
        connect(&model_, signal, this, &RelationshipTimeline::followModel);
    connect(&model_, &AppModel::timelineChanged, this, &RelationshipTimeline::followTimeline);

    refresh(false);
    layOut();
}

RelationshipTimeline::~RelationshipTimeline()
{
    // The panel is a child widget, and its destroyed signal runs a lambda that writes state_. Left
    // to the base destructor, the panel would go after state_ is already gone.
    if (dates_)
        delete dates_.data();
}

// The timeline and the ratio in the scene are left as they are; they have their own ways in.
void RelationshipTimeline::followModel()
{
    scene_.inputs = TimelineScene::inputsOf(model_);
    scene_.renderInFlight = model_.scopeRenderInFlight();
    scene_.now = scheduler_.currentDate();
    refresh(true);
}

void RelationshipTimeline::followTimeline()
{
    // Without a timeline an empty one stands in, so the rest of the code need not check. It is
    // replaced before followModel(), whose refresh measures everything against its domain.
    scene_.timeline = model_.timeline().value_or(ConversationTimeline{});
    chart_->setTimeline(scene_.timeline);
    followModel();
}

void RelationshipTimeline::setRatio(double ratio)
{
    // Written as !(ratio > 0) so that NaN is turned away along with zero and negative values;
    // isfinite() then stops infinity.
    if (ratio == scene_.ratio || !(ratio > 0) || !std::isfinite(ratio))
        return;
    scene_.ratio = ratio;
    refresh(true);
}

void RelationshipTimeline::setExpanded(bool expanded)
{
    // The window feeds its flag back through here after expandedChanged(), and the equal value
    // ends that round trip.
    if (expanded == state_.expanded)
        return;
    state_.expanded = expanded;
    moveOpenness(true);
    refresh(false);
}

void RelationshipTimeline::expand()
{
    if (state_.expanded)
        return;
    setExpanded(true);
    Q_EMIT expandedChanged(true);
}

void RelationshipTimeline::collapse()
{
    if (!state_.expanded)
        return;
    setExpanded(false);
    Q_EMIT expandedChanged(false);
}

void RelationshipTimeline::moveOpenness(bool animated)
{
    const double target = state_.expanded ? 1.0 : 0.0;
    // Under a drag the change is made at once, so the chart does not slide beneath the pointer.
    const bool still = !animated || state_.drag.has_value();
    openness_->moveTo(target, still ? std::nullopt : Motion::forChange(Motion::settle()));
}

void RelationshipTimeline::setState(TimelineState state, bool animateRange)
{
    // Compared before state_ is overwritten. The signal goes out last, so a slot that calls
    // setExpanded() finds the flag already equal and the view up to date.
    const bool toggled = state.expanded != state_.expanded;
    state_ = std::move(state);
    if (toggled)
        moveOpenness(true);
    refresh(animateRange);
    if (toggled)
        Q_EMIT expandedChanged(state_.expanded);
}

void RelationshipTimeline::commit(DateRange range)
{
    TimelineCommit::of(range, scene_.timeline.domain(), model_.preset()).apply(model_);
    // The brush is dropped only once the model has the range. While it is set speakSettled() stays
    // quiet, so a refresh raised by the model's signals during apply() announces nothing.
    state_.brush.reset();
    refresh(true);
}

void RelationshipTimeline::dragChanged(double startX, double currentX, double width)
{
    // The range is not animated, since the band has to stay under the pointer.
    setState(TimelineGesture::dragChanged(scene_, state_, startX, currentX, width), false);
}

void RelationshipTimeline::dragEnded()
{
    TimelineState state = state_;
    const std::optional<DateRange> chosen = TimelineGesture::dragEnded(state);
    // The state after the gesture is stored before commit(), which clears the brush in state_ and
    // refreshes from it. A drag that chose nothing still needs a refresh to show that it ended.
    state_ = state;
    if (chosen)
        commit(*chosen);
    else
        refresh(false);
}

TimelineGesture::Cursor RelationshipTimeline::hover(double x, double width)
{
    const TimelineGesture::Hover hovered = TimelineGesture::hovered(scene_, state_, x, width);
    // Pointer moves that stay on the same date cost no refresh, but the cursor is worked out on
    // each call.
    if (hovered.hoverDate != state_.hoverDate) {
        state_.hoverDate = hovered.hoverDate;
        refresh(false);
    }
    return hovered.cursor;
}

void RelationshipTimeline::hoverLeft()
{
    if (!state_.hoverDate)
        return;
    state_.hoverDate.reset();
    refresh(false);
}

void RelationshipTimeline::click()
{
    if (!state_.expanded)
        expand();
}

// The first activation expands the strip and the next opens the dates, so a keyboard or screen
// reader user reaches the popover without the pointer.
void RelationshipTimeline::defaultAction()
{
    if (state_.expanded)
        setShowingDates(true);
    else
        expand();
}

void RelationshipTimeline::adjust(TimelineGesture::Adjustment direction)
{
    // On the timeline of the conversation the user reached, once its page is there: given
    // while that page is on its way, the key waits in the model's queue, in its turn. The page
    // makes a new timeline for the new conversation; when this one is gone by then, the key
    // moves the range of the model's own timeline as it would have here, with no brush.
    model_.whenSelectionCurrent([self = QPointer<RelationshipTimeline>(this), &model = model_, direction] {
        // The guarded pointer is null once this widget is destroyed, so the callback must not
        // touch a member before this check.
        if (self) {
            self->adjustShown(direction);
            return;
        }
        const TimelineScene scene = TimelineScene::of(model, 1, model.scheduler().currentDate());
        if (const auto range = TimelineGesture::adjustment(scene, TimelineState{}, direction))
            TimelineCommit::of(*range, scene.timeline.domain(), model.preset()).apply(model);
    });
}

void RelationshipTimeline::adjustShown(TimelineGesture::Adjustment direction)
{
    const Date start = TimelineFigures::displayRange(scene_, state_).lower;
    const auto range = TimelineGesture::adjustment(scene_, state_, direction);
    // Recorded before commit(), whose refresh may already find the figures settled and speak the
    // move. If the key could not move the range, both starts are the same date, and speakSettled()
    // is called directly because no refresh follows.
    keyMove_ = KeyMove{summary(), start, range ? range->lower : start};
    if (range)
        commit(*range);
    else
        speakSettled(summary());
}

void RelationshipTimeline::speakSettled(const QString& summary)
{
    // Until then the figures are the timeline's estimate, or the range before the key.
    if (state_.brush || !model_.fitIsCurrent())
        return;
    QString said;
    if (keyMove_) {
        said = text(TimelineFigures::keyMoveSpoken(keyMove_->summaryBefore.toStdString(), summary.toStdString(),
                                                   keyMove_->startBefore, keyMove_->startAfter));
        // Cleared so that one key press is reported once, even if no reader was on the timeline to
        // hear it.
        keyMove_.reset();
    } else if (!settledSummary_.isNull() && summary != settledSummary_) {
        said = summary;
    }
    // Updated whether or not anything is said, so a reader who arrives later is not told of an old
    // change. The first settled summary is only stored: after A settles, a change to B is spoken
    // once, and further refreshes with B are silent.
    settledSummary_ = summary;
    // A reader on the timeline hears its new dates, count and fit: Qt 6.4 carries no value
    // change for a button.
    if (!said.isEmpty() && chart_->pointerLayer()->hasFocus())
        AnnouncementLabel::sayIn(this, said);
}

void RelationshipTimeline::setShowingDates(bool showing)
{
    if (!showing) {
        state_.showingDates = false;
        if (dates_)
            dates_->close();
        return;
    }
    // One panel at a time: a second request while it exists does nothing. The pointer clears
    // itself when the panel is deleted.
    if (dates_)
        return;
    state_.showingDates = true;
    auto* panel = new ExactDatesPanel(model_, scheduler_.currentDate(), [this] { setShowingDates(false); }, this,
                                      TimelineFigures::titleRange(scene_, state_));
    // The popup flag makes this child a window of its own, placed in screen coordinates and closed
    // by Qt on a click outside it. Changing flags hides a widget, so this comes before show().
    panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Escape and a click outside close the panel without its callback, so the flag is cleared here
    // for those too.
    connect(panel, &QObject::destroyed, this, [this] { state_.showingDates = false; });
    dates_ = panel;
    // The panel has no laid-out size until now, and the clamp below needs its width.
    panel->adjustSize();
    // Below the dates button, kept on its screen.
    const QWidget* button = header_->datesButton();
    QPoint at = button->mapToGlobal(QPoint(0, button->height() + popoverGap));
    if (const QScreen* screen = button->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen from 0 to 1919 a 340-wide panel can start no further right than 1579, so a
        // button at 1700 puts it there. The inner max keeps the upper bound from falling below the
        // lower on a screen narrower than the panel, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - panel->width())));
    }
    panel->move(at);
    panel->show();
    // A conversation without a span gives a panel without date fields.
    if (panel->fromField() != nullptr)
        panel->fromField()->setFocus();
}

ExactDatesPanel* RelationshipTimeline::datesPanel() const
{
    return dates_.data();
}

QString RelationshipTimeline::hint() const
{
    return text(TimelineFigures::hint(state_.expanded));
}

QString RelationshipTimeline::summary() const
{
    return text(TimelineFigures::accessibilitySummary(scene_, state_));
}

double RelationshipTimeline::openness() const
{
    return openness_->value().toDouble();
}

int RelationshipTimeline::headerHeight() const
{
    return header_->sizeHint().height();
}

// The extra is all that expanding adds: the two rows, their gaps and the chart's growth. It must
// match how layOut() stacks them, or the axis is cut off. With a strip of 20 and an extra of 100,
// the height is 20 closed, 70 halfway and 120 open.
int RelationshipTimeline::heightFor(double openness) const
{
    using namespace TimelineGeometry;
    const double expandedExtra = headerHeight() + rowSpacing + (expandedHeight - collapsedHeight) + rowSpacing + axisHeight;
    return static_cast<int>(std::lround(collapsedHeight + openness * expandedExtra));
}

QSize RelationshipTimeline::sizeHint() const
{
    // The size hint is where the strip will come to rest, while the minimum below follows the
    // animation as it runs.
    return {preferredWidth, heightFor(state_.expanded ? 1 : 0)};
}

QSize RelationshipTimeline::minimumSizeHint() const
{
    return {0, heightFor(openness())};
}

void RelationshipTimeline::resizeEvent(QResizeEvent*)
{
    layOut();
}

void RelationshipTimeline::layOut()
{
    using namespace TimelineGeometry;
    const double p = openness();
    const int w = width();
    const int headerH = headerHeight();
    const double chartTop = p * (headerH + rowSpacing);
    const double chartH = collapsedHeight + p * (expandedHeight - collapsedHeight);
    header_->setGeometry(0, 0, w, headerH);
    // At zero openness the row is hidden, not just transparent, so it takes no clicks or focus.
    header_->setVisible(p > 0);
    axis_->setGeometry(0, static_cast<int>(std::lround(chartTop + chartH + rowSpacing)), w,
                       static_cast<int>(axisHeight));
    axis_->setVisible(p > 0);
    for (QWidget* fading : {static_cast<QWidget*>(header_), static_cast<QWidget*>(axis_)}) {
        auto* effect = static_cast<QGraphicsOpacityEffect*>(fading->graphicsEffect());
        effect->setOpacity(p);
        // An active effect has the row drawn into a pixmap first, which is wasted work once it is
        // fully opaque.
        effect->setEnabled(p < 1);
    }
    // The widget starts captionRoom above the chart proper and is taller by the same amount, so
    // its lower edge stays where the strip ends.
    chart_->setGeometry(0, static_cast<int>(std::lround(chartTop)) - TimelineChart::captionRoom, w,
                        static_cast<int>(std::lround(chartH)) + TimelineChart::captionRoom);
    const int h = heightFor(p);
    // Setting the height can resize the widget and come back here through resizeEvent(). The
    // second pass finds the height already right, which ends the recursion.
    if (minimumHeight() != h || maximumHeight() != h)
        setFixedHeight(h);
    // Comes after the geometry, because the picture is computed from the chart's new width.
    refresh(false);
}

void RelationshipTimeline::refresh(bool animateRange)
{
    const DateRange domain = scene_.timeline.domain();
    const DateRange shown = TimelineFigures::displayRange(scene_, state_);
    const std::optional<Date> limit = TimelineFigures::limitDate(scene_, state_);

    // Targets as fractions of the width, so that a resize keeps them.
    const TimelineGeometry::Span band = TimelineGeometry::xRange(shown, domain, 1);
    const QPointF bandTarget(band.lo, band.hi);
    // Retargeted only when the target differs. Each animation tick comes through here with
    // animateRange false, and moving to the same target again would cut the running animation
    // short.
    if (band_->target().toPointF() != bandTarget) {
        const bool still = !animateRange || state_.drag.has_value();
        band_->moveTo(bandTarget, still ? std::nullopt : Motion::forChange(Motion::snap()));
    }
    // Unlike the band, the limit animates whatever animateRange says, except under a drag. With no
    // limit the old value stays in limit_ but is not read.
    if (limit) {
        const double target = TimelineGeometry::xOf(*limit, domain, 1);
        if (limit_->target().toDouble() != target)
            limit_->moveTo(target, state_.drag ? std::nullopt : Motion::forChange(Motion::settle()));
    }

    TimelineHeader::Content content;
    // Animation ticks leave scene_.now alone, so they reuse the title unless the range it names
    // changes too.
    if (datesTitleFor_ != TimelineFigures::titleRange(scene_, state_) || datesTitleNow_ != scene_.now) {
        datesTitleFor_ = TimelineFigures::titleRange(scene_, state_);
        datesTitleNow_ = scene_.now;
        datesTitle_ = text(TimelineFigures::datesTitle(scene_, state_));
    }
    content.datesTitle = datesTitle_;
    content.readout = text(TimelineFigures::readout(scene_, state_));
    // While the pointer rests on a date and no brush is drawn, the count for the shown range is
    // left out of the readout.
    if (!(state_.hoverDate && !state_.brush))
        content.readoutCount = TimelineFigures::displayMessages(scene_, state_);
    content.offersTrim = !TimelineFigures::displayFits(scene_, state_) && limit.has_value();
    content.trimTooltip = text(TimelineKeys::trimTooltip(TimelineFigures::targetLabel(scene_)));
    // Nothing moves under the pointer's drag; otherwise the numbers roll and Trim to Fit fades.
    header_->present(content, !state_.drag.has_value());

    const double w = chart_->width();
    const QPointF bandNow = band_->value().toPointF();
    TimelineChart::Picture picture;
    picture.openness = openness();
    // Fractions become pixels only here. A band from 0.25 to 0.75 is 100 to 300 on a chart 400
    // wide and 150 to 450 at 600, with no new target.
    picture.band = {bandNow.x() * w, bandNow.y() * w};
    if (limit) {
        const double fitX = limit_->value().toDouble() * w;
        picture.fitX = fitX;
        // Held within the band: for a band from 100 to 300, a limit at 350 gives 300 and one at 40
        // gives 100. The check below uses the unclamped position, so the limit shows wherever it
        // falls on the chart except close to either edge.
        picture.clampedFitX = std::min(std::max(fitX, picture.band.lo), picture.band.hi);
        picture.showsLimit = TimelineGeometry::limitEdge < fitX && fitX < w - TimelineGeometry::limitEdge;
    } else {
        picture.clampedFitX = picture.band.lo;
    }
    const QString limitName = text(TimelineFigures::limitName(scene_, state_.expanded));
    picture.limitName = limitName;
    if (state_.expanded)
        picture.caption = limitName;
    if (state_.expanded && state_.hoverDate && !state_.drag)
        picture.hoverX = TimelineGeometry::xOf(*state_.hoverDate, domain, w);
    chart_->setPicture(std::move(picture));
    axis_->setDomain(domain);

    const auto tip = TimelineFigures::tooltip(state_.expanded);
    chart_->pointerLayer()->setToolTip(tip ? text(*tip) : QString());
    const QString spoken = summary();
    // AT-SPI in Qt 6.4 carries no value text for a button: the summary reaches screen readers
    // as the description, spoken before the hint as a value is, and its change is announced.
    TimelinePointerLayer* layer = chart_->pointerLayer();
    const QString described = spoken + QLatin1Char(' ') + hint();
    // Compared first so that animation ticks, which mostly leave the text alone, do not send the
    // same description again.
    if (layer->accessibleDescription() != described) {
        layer->setAccessibleDescription(described);
        QAccessibleEvent event(layer, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (spoken != spokenSummary_) {
        // The first summary comes from the constructor's refresh and is stored without a signal,
        // since nothing has changed yet.
        const bool first = spokenSummary_.isNull();
        spokenSummary_ = spoken;
        if (!first)
            emit summaryChanged(spoken);
    }
    // Runs on each refresh, since the figures can settle without the summary changing and a
    // waiting key move is spoken only then.
    speakSettled(spoken);
}

}  // namespace ostrel
