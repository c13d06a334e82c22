// The relationship timeline over a generated conversation: collapsed; expanded on the
// whole history; a brushed range; hovering a bin; too long for the chosen plan with the
// limit line and Trim to Fit; day, week and month bins with their axes; the readout part of
// the way through a roll; the exact-dates popover.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"
#include "tools/shots/StillClock.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/timeline/ExactDatesPanel.h"
#include "app/timeline/RelationshipTimeline.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelinePointerLayer.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "tools/sampledb/Generator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <unicode/calendar.h>

#include <algorithm>

namespace ostrel::shots {

namespace {

constexpr int pictureWidth = 760;
// Used both in Strip's layout and in the height that build() works out; the two must agree.
constexpr int margin = 20;


// A generated history, loaded once with its largest conversation open; each picture then
// sets the scope, plan and bins it shows.
struct TimelineHome {
    // Members are built in this order and destroyed in reverse. The folder comes first because
    // prompts takes its path, and the model comes after the settings, stores, scheduler and pools
    // it is made with, so it is destroyed before them and the folder is removed last.
    QTemporaryDir folder;
    MemorySettings settings;
    // The key is random and made through a callable, so no fixed key is stored in the source.
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    StillScheduler scheduler;
    Pools pools;
    std::unique_ptr<AppModel> model;
    std::vector<MessageRecord> records;
    ConversationTimeline whole;

    TimelineHome()
    {
        const std::filesystem::path home(folder.path().toStdString());
        sample::GeneratorOptions options;
        options.messages = 6000;
        options.people = 8;
        options.groups = 2;
        model = generatedModel(home, options, settings, redactions, prompts, scheduler, pools);
        // The conversation list is read only once the model reports the ready phase.
        waitFor([this] { return model->phase().kind == ModelPhase::Kind::ready; });
        const auto& list = model->conversations();
        // Gives the end iterator for an empty list, hence the check before selecting. Among equal
        // counts the first one wins.
        const auto largest = std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.messageCount < b.messageCount;
        });
        if (largest != list.end())
            model->select(largest->id);
        // Waits for the results to be present and also for rendering to stop. show() later puts
        // its own timeline, stats and meter into the model, and work still running could replace
        // them.
        waitFor([this] {
            return model->timeline() && !model->scopeRenderInFlight() && model->stats() && model->meter() &&
                   !model->isRenderingTranscript();
        });
        // Kept as the untouched source from which show() derives every picture.
        records = model->fullRecords();
        whole = model->timeline().value_or(ConversationTimeline{});
    }

    // Runs the event loop of the calling thread until done() holds, so that results delivered as
    // events can arrive. It gives up after 60 seconds without reporting it, and the caller goes on
    // with whatever the model holds by then.
    void waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }

    // The model showing the last `days` of the conversation (all of it for 0), with the
    // scope `preset` over it and a plan of `window` tokens.
    // `stretch` spreads the history over that many times its length, back from its end.
    void show(int days, DatePreset preset, int64_t window, double stretch = 1)
    {
        // Works on a copy, so stretching or cutting for one picture does not carry over to the
        // next.
        std::vector<MessageRecord> kept = records;
        if (stretch != 1 && !kept.empty()) {
            // Searches for the latest date instead of taking the last element, so the records need
            // not be in date order.
            const Date last = std::max_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                                  return a.date < b.date;
                              })->date;
            // Scales each record's distance from the latest one, which itself stays in place. With
            // a stretch of 2, a message 10 days before the end moves to 20 days before it.
            for (MessageRecord& record : kept)
                record.date = Date{last.unixSeconds - (last.unixSeconds - record.date.unixSeconds) * stretch};
        }
        // Comes after the stretch, so the days are counted on the stretched dates.
        if (days > 0 && !kept.empty()) {
            const Date last = std::max_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                                  return a.date < b.date;
                              })->date;
            // For 90 days this lies 7,776,000 seconds before the latest record. A record exactly
            // on the boundary is kept, because only earlier ones are erased.
            const Date from{last.unixSeconds - days * 86400.0};
            std::erase_if(kept, [from](const MessageRecord& record) { return record.date < from; });
        }
        // ICU calls do nothing when handed a status that already holds a failure, so it has to
        // start at zero.
        UErrorCode status = U_ZERO_ERROR;
        // createInstance hands over ownership, hence the unique_ptr. The calendar uses the default
        // locale and time zone, so bin edges can differ between machines set up differently.
        const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
        ConversationTimeline timeline(kept, *calendar);
        ContextTarget target = model->target();
        // Replaces the target's paste tiers with a single one of the wanted size, which also
        // guarantees that front() below has an element to return.
        target.pasteTiers = {PlanTier{"Free", window}};
        model->assignTarget(target);
        model->assignPlan(target.pasteTiers.front());
        // The spans and the preset are set before activeBounds() is read further down, so the
        // bounds belong to this picture and not to the previous one.
        model->setRecordsSpan(timeline.span);
        model->setConversationSpan(timeline.span);
        model->setPreset(preset);
        model->setTimeline(timeline);
        const auto bounds = model->activeBounds();
        // Without active bounds the scope is the whole span of the kept records; with no span
        // either, it is a default DateRange.
        const DateRange scope = bounds.value_or(timeline.span.value_or(DateRange{}));
        int64_t messages = 0;
        for (const MessageRecord& record : kept)
            messages += scope.contains(record.date) ? 1 : 0;
        // The stats are filled in by hand from the same scope as the meter, so the message count
        // and the token count describe the same range.
        ConversationStats stats;
        stats.messages = messages;
        stats.rangeStart = scope.lower;
        stats.rangeEnd = scope.upper;
        model->setStats(stats);
        // Estimates one token for every three bytes and drops the fraction: 24,000 bytes in scope
        // give 8000 tokens, just filling a window of 8000.
        const auto tokens = static_cast<int64_t>(static_cast<double>(timeline.bytes(scope)) / 3);
        model->setMeter(TokenMeter{tokens, window, target.name, messages, 0});
    }

    // One model serves all the timeline pictures. Each of them calls show() first, which sets
    // plan, spans, preset, timeline, stats and meter again, so the pictures can be built in any
    // order.
    static TimelineHome& shared()
    {
        static TimelineHome instance;
        return instance;
    }
};

// The page-header strip the panel sits in, on the window's paper.
class Strip : public QWidget {
public:
    // Adding the content to the layout makes it a child of the strip, which then owns and deletes
    // it. The trailing stretch takes up spare height and keeps the content at the top.
    explicit Strip(QWidget* content)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(margin, margin + 6, margin, margin);
        column->addWidget(content);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// The defaults describe the plain expanded picture of the whole history, so a registration names
// only what differs. Designated initializers must follow the order of these fields.
struct Scene {
    int days = 0;
    DatePreset preset = DatePreset::all;
    int64_t window = 1'000'000;
    bool expanded = true;
    double stretch = 1;
    // Optional pointer input, run after the layout is done; left empty, it is skipped.
    std::function<void(RelationshipTimeline&)> drive;
};

// The model is prepared before the timeline widget is created on it. The widget is made with a
// plain new because the strip takes it over.
std::unique_ptr<QWidget> build(const Scene& scene)
{
    TimelineHome& home = TimelineHome::shared();
    home.show(scene.days, scene.preset, scene.window, scene.stretch);
    auto* timeline = new RelationshipTimeline(*home.model, home.scheduler);
    // Set before sizeHint() is asked, so that the strip's height fits the state being pictured.
    timeline->setExpanded(scene.expanded);
    auto strip = std::make_unique<Strip>(timeline);
    // The extra height matches Strip's margins: 26 above and 20 below, 46 in all.
    strip->resize(pictureWidth, timeline->sizeHint().height() + 2 * margin + 6);
    // Applies the layout at once instead of waiting for an event. Without it the chart would not
    // have its final width when drive reads it.
    strip->layout()->activate();
    if (scene.drive)
        scene.drive(*timeline);
    return strip;
}

Screen screen(const char* name, const char* summary, Scene scene)
{
    // Captures the scene by value, since the lambda is called after this function has returned.
    return Screen{name, summary, [scene](const ShotContext&) { return build(scene); }};
}

// Pointer positions are given along this layer together with its width, so it is meaningful only
// after the layout has been activated.
double chartWidth(const RelationshipTimeline& timeline)
{
    return timeline.chart()->pointerLayer()->width();
}

const Registration collapsed{screen("timeline-collapsed", "the collapsed 20-point strip over the whole history",
                                    Scene{.expanded = false})};
const Registration expanded{
    screen("timeline-expanded", "expanded on All, month bins, everything fits", Scene{})};
// The first call starts the drag with both ends at 35 % of the width, and the second moves one end
// to 62 %: on a chart 700 wide, from 245 to 434. No call ends the drag, which is what keeps the
// picture in the middle of it.
const Registration brushed{screen("timeline-brushed", "mid-drag: a new range brushed across months",
                                  Scene{.drive = [](RelationshipTimeline& timeline) {
                                      const double w = chartWidth(timeline);
                                      timeline.dragChanged(w * 0.35, w * 0.35, w);
                                      timeline.dragChanged(w * 0.35, w * 0.62, w);
                                  }})};
const Registration hovering{screen("timeline-hover", "hovering a bin: the hover line and the bin's readout",
                                   Scene{.drive = [](RelationshipTimeline& timeline) {
                                       const double w = chartWidth(timeline);
                                       timeline.hover(w * 0.7, w);
                                   }})};
// At three bytes to a token, a scope of more than 24,000 bytes exceeds this window. The percentage
// in the summary is fixed text, so a change to the generated history or the estimate can make it
// stale.
const Registration tooLong{screen("timeline-too-long",
                                  "too long for a small plan: the limit line, the 36 % part and Trim to Fit",
                                  Scene{.window = 8000})};
const Registration tooLongCollapsed{screen("timeline-too-long-collapsed",
                                           "collapsed and too long: the limit line without its caption",
                                           Scene{.window = 8000, .expanded = false})};
// Two separate limits: days cuts the history itself to 90 days, and the preset then chooses a
// range within what is left.
const Registration days{screen("timeline-days", "the last 90 days in day bins with weekly ticks, last 30 days chosen",
                               Scene{.days = 90, .preset = DatePreset::thirtyDays})};
const Registration weeks{screen("timeline-weeks", "the whole history in week bins with monthly ticks, last 3 months chosen",
                                Scene{.preset = DatePreset::ninetyDays})};
// The stretch makes the history long enough for these bins without generating more messages. The
// window of 4000 tokens corresponds to 12,000 bytes in scope.
const Registration months{screen("timeline-months",
                                 "the history spread over three years: month bins, yearly ticks, last year chosen, "
                                 "the limit inside the range",
                                 Scene{.preset = DatePreset::year, .window = 4000, .stretch = 2})};

// The readout and dates title part of the way through a roll: the count has just grown, as
// when a new range was chosen outside the chart.
const Registration rolling{Screen{
    "timeline-readout-rolling", "the readout rolling to a new count, 60 ms in",
    [](const ShotContext&) -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> picture = build(Scene{});
        picture->show();
        AppModel& model = *TimelineHome::shared().model;
        // Given the picture as its parent, so it lives as long as the picture does.
        auto* clock = new StillClock(picture.get());
        // The instant setting is global to the pictures, so it is saved here and put back once the
        // roll has been advanced.
        const bool wasInstant = Motion::instant();
        // Must be off before the new stats arrive, or there would be no roll to catch part of the
        // way.
        Motion::setInstant(false);
        ConversationStats stats = model.stats().value_or(ConversationStats{});
        // Starts from the stats that show() has just set, so the roll runs from that count to one
        // 1111 higher.
        stats.messages += 1111;
        model.setStats(stats);
        // Moves the still clock by a fixed amount instead of waiting in real time, so the picture
        // stops at the same point of the roll on each run.
        clock->advance(60);
        Motion::setInstant(wasInstant);
        return picture;
    }}};

const Registration exactDates{Screen{"timeline-exact-dates", "the exact-dates popover on Last 3 months",
                                     [](const ShotContext&) -> std::unique_ptr<QWidget> {
                                         TimelineHome& home = TimelineHome::shared();
                                         home.show(0, DatePreset::ninetyDays, 1'000'000);
                                         // Takes the current date from the home's scheduler
                                         // instead of the system clock. The callback is empty
                                         // because nothing has to happen in a still picture.
                                         auto panel = std::make_unique<ExactDatesPanel>(
                                             *home.model, home.scheduler.currentDate(), [] {});
                                         // release() gives up the panel because the strip becomes
                                         // its owner through the layout; keeping the unique_ptr as
                                         // well would delete it twice.
                                         auto strip = std::make_unique<Strip>(panel.release());
                                         return strip;
                                     }}};

}  // namespace

}  // namespace ostrel::shots
