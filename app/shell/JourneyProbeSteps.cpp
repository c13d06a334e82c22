// The walk of the journey probe: each step does what a control of the page does, and says
// when the model holds its answer.

#include "app/shell/JourneyProbe.h"

#include "app/model/AppModel.h"
#include "app/page/TimelineNotices.h"
#include "app/reading/TranscriptTextView.h"
#include "app/readingcore/SurfaceText.h"
#include "app/shell/MainView.h"

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/DatePreset.h"

#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <memory>
#include <optional>

namespace ostrel {

namespace {

// Half the frames go down and half come back: frames 0 to 119 and 120 to 239.
constexpr int scrollFrames = 240;
// The pause between timer ticks, not part of a frame's measured cost. 240 ticks take about 3.8 s,
// far below the step timeout of 120 s.
constexpr int frameMs = 16;

QString nameOf(ExportFormat format)
{
    // Indexed by the enumerator's value without a bounds check, so the order here must follow
    // ExportFormat and a new format needs its entry. The text serves both as the step's name and
    // as the file extension the export step waits for.
    return QString::fromLatin1(std::array{"txt", "jsonl", "pdf", "csv", "xlsx", "docx"}[static_cast<size_t>(format)]);
}

}  // namespace

// Finds a reading view that is visible and has a text, or gives null. The cached pointer is a
// QPointer, so it turns null by itself when the view is destroyed, and a hidden or emptied view
// leads to a new search.
TranscriptTextView* JourneyProbe::readingView() const
{
    if (!page_)
        return nullptr;
    // Kept between calls: this is asked at every paint while a step waits for the view.
    if (readingView_ && readingView_->isVisible() && readingView_->text() != nullptr)
        return readingView_;
    for (TranscriptTextView* view : page_->findChildren<TranscriptTextView*>())
        if (view->isVisible() && view->text() != nullptr)
            return readingView_ = view;
    return nullptr;
}

// Compares the transcript object itself, not its wording, so a view still holding the previous
// transcript does not count. The null check on the model's side keeps a missing transcript from
// matching a view without a source.
bool JourneyProbe::showsCurrent() const
{
    const TranscriptTextView* view = readingView();
    return view != nullptr && model_->coloredTranscript() != nullptr &&
           view->text()->source() == model_->coloredTranscript();
}

// Builds the walk in the order it is taken; watch() must have set model_ first. A step's begin
// runs once, while its done is asked at every beat, model signal and matching paint, so it has to
// be cheap and bear repetition. What begin leaves for done sits in a shared_ptr, because the two
// are separate closures that outlive this call.
std::vector<JourneyProbe::Step> JourneyProbe::steps()
{
    AppModel& model = *model_;
    std::vector<Step> walk;
    // Whether the model has published the page for the current inputs.
    auto settled = [&model] {
        // Holds just as well before a change as after it, so the steps pair it with a condition of
        // their own, such as the new preset or target.
        return !model.isRenderingTranscript() && !model.scopeRenderInFlight() && !model.fillInRefreshPending();
    };

    // Begins nothing: it waits for a paint of the page's pane while the phase is ready.
    walk.push_back({QStringLiteral("ready"), [] {}, [&model] { return model.phase().is(ModelPhase::Kind::ready); },
                    Screen::page, true});
    // The index is made after the ready page, so that it is not yet there says nothing.
    walk.push_back({QStringLiteral("index"), [] {},
                    [&model] { return model.contentIndex() != nullptr && !model.isIndexingContent(); }, Screen::none});

    // The largest conversation, picked as a click in the sidebar picks it.
    auto wanted = std::make_shared<std::string>();
    auto recordsNoted = std::make_shared<bool>(false);
    walk.push_back({QStringLiteral("select"),
                    [this, &model, wanted, recordsNoted] {
                        const std::vector<Conversation>& list = model.conversations();
                        // Among equal counts the first conversation wins, since the comparison is
                        // strict.
                        const auto largest =
                            std::max_element(list.begin(), list.end(), [](const Conversation& a, const Conversation& b) {
                                return a.messageCount < b.messageCount;
                            });
                        if (largest == list.end()) {
                            // fail() clears running_, so the check() that next() makes right after
                            // begin returns without asking done. The return keeps the end iterator
                            // from being read.
                            fail(QStringLiteral("no conversation to pick"));
                            return;
                        }
                        *wanted = largest->id;
                        // next() clears the notes before begin runs, so what is noted here reaches
                        // this step's line.
                        note(QStringLiteral("messages"), largest->messageCount);
                        model.select(largest->id);
                    },
                    [this, &model, wanted, recordsNoted, settled] {
                        if (model.selectedID() != *wanted || model.fullRecords().empty())
                            return false;
                        // done is asked many times, but the records may be noted only once. If the
                        // step began at 2000 ms and they are first seen at 2350, the line says
                        // records_ms=350.
                        if (!*recordsNoted) {
                            *recordsNoted = true;
                            note(QStringLiteral("records_ms"), clock_.elapsed() - stepStart_);
                            note(QStringLiteral("records"), static_cast<qint64>(model.fullRecords().size()));
                        }
                        return settled() && showsCurrent();
                    },
                    Screen::transcript, true});

    // How much: as the range control sets a preset.
    auto rangeChange = [&model, settled](DatePreset preset) {
        // Leaves repaints false, because the new range may read the same in the fit sentence. If
        // the model settles 400 ms into the step and no paint has come 150 ms later, the step ends
        // as unpainted with 400 ms, not 550.
        return Step{QStringLiteral("range-") +
                        QString::fromLatin1(rawValue(preset).data(), static_cast<qsizetype>(rawValue(preset).size()))
                            .toLower(),
                    [&model, preset] {
                        model.setPreset(preset);
                        model.rememberPlace();
                        model.recompute();
                    },
                    [&model, preset, settled] { return model.preset() == preset && settled(); }, Screen::fit};
    };
    walk.push_back(rangeChange(DatePreset::year));
    walk.push_back(rangeChange(DatePreset::all));

    // Which AI: another target, one with a choice of plans when there is one.
    auto target = std::make_shared<ContextTarget>();
    walk.push_back({QStringLiteral("ai"),
                    [this, &model, target] {
                        const std::vector<ContextTarget>& targets = model.catalog().targets;
                        // A target with a choice of plans comes first because the next step has to
                        // change the plan; any other target is the fallback.
                        auto other = std::find_if(targets.begin(), targets.end(), [&model](const ContextTarget& t) {
                            return t.id != model.target().id && t.hasPlanChoice();
                        });
                        if (other == targets.end())
                            other = std::find_if(targets.begin(), targets.end(),
                                                 [&model](const ContextTarget& t) { return t.id != model.target().id; });
                        if (other == targets.end()) {
                            fail(QStringLiteral("no other AI to choose"));
                            return;
                        }
                        *target = *other;
                        model.setTarget(*other);
                    },
                    [&model, target, settled] { return model.target().id == target->id && settled(); }, Screen::fit});
    auto tier = std::make_shared<PlanTier>();
    walk.push_back({QStringLiteral("plan"),
                    [this, &model, tier] {
                        // Takes the first plan whose window differs from the current one; a plan
                        // with an equal window is passed over.
                        for (const PlanTier& other : model.target().pasteTiers)
                            if (other.window != model.plan().window) {
                                *tier = other;
                                model.setPlan(other);
                                return;
                            }
                        fail(QStringLiteral("no other plan to choose"));
                    },
                    [&model, tier, settled] { return model.plan().plan == tier->plan && settled(); }, Screen::fit});

    // The reading view scrolled a frame at a time (scrollFrame).
    walk.push_back({QStringLiteral("scroll"),
                    [this] {
                        // Emptied first, because done compares the count with 240 and
                        // scrollFrame() takes its frame number from the size.
                        frames_.clear();
                        if (readingView() == nullptr) {
                            fail(QStringLiteral("no reading view to scroll"));
                            return;
                        }
                        frameTimer_.start(frameMs);
                    },
                    [this] { return !frameTimer_.isActive() && frames_.size() == scrollFrames; }, Screen::none});

    // Every flagged item redacted, as the inspector's Redact All does.
    auto generation = std::make_shared<int>(0);
    walk.push_back({QStringLiteral("redact"),
                    [this, &model, generation] {
                        *generation = model.payloadGeneration();
                        // Counted before the redaction, so the line tells how many items it had to
                        // cover.
                        note(QStringLiteral("flagged"), static_cast<qint64>(model.detectedSecrets().size()));
                        if (model.detectedSecrets().empty()) {
                            fail(QStringLiteral("nothing flagged to redact"));
                            return;
                        }
                        model.redactAllDetected();
                    },
                    [this, &model, generation, settled] {
                        // The generation must have risen since begin: the other two conditions can
                        // already hold for the transcript as it was before redaction.
                        return model.payloadGeneration() > *generation && settled() && showsCurrent();
                    },
                    Screen::transcript, true});

    // Each format saved through the save panel, answered at once with the proposed name.
    for (const ExportFormat format : allExportFormats) {
        // Each format gets a flag of its own, so one export cannot end another's step.
        auto saved = std::make_shared<bool>(false);
        walk.push_back({QStringLiteral("export-") + nameOf(format),
                        [this, &model, format, saved] {
                            *saved = false;
                            // The slot has to disconnect itself, but its handle exists only after
                            // connect() returns, hence the shared holder. The connection is made
                            // before perform() so that an export that finishes at once is still
                            // seen.
                            auto connection = std::make_shared<QMetaObject::Connection>();
                            *connection = connect(&model, &AppModel::lastDownloadChanged, this,
                                                  [&model, saved, connection, format] {
                                                      const auto& last = model.lastDownload();
                                                      // extension() includes the dot, so "pdf" is compared
                                                      // as ".pdf". A change that clears the download or
                                                      // reports another format leaves the step waiting.
                                                      if (last && last->url.extension().string() ==
                                                                      "." + nameOf(format).toStdString()) {
                                                          *saved = true;
                                                          disconnect(*connection);
                                                      }
                                                  });
                            model.perform(PendingExport::exportFile(format), true);
                        },
                        [saved] { return *saved; }, Screen::none});
    }

    // Trim to Fit, as the timeline's notice asks for it: the model measures its candidates in
    // the background, then sets the range that fits, and the fit sentence is painted for it.
    auto rangeBefore = std::make_shared<std::optional<DateRange>>();
    walk.push_back({QStringLiteral("trim"),
                    [this, &model, rangeBefore] {
                        *rangeBefore = model.preset() == DatePreset::custom ? model.customRange() : std::nullopt;
                        if (!page_) {
                            fail(QStringLiteral("no page to trim"));
                            return;
                        }
                        TimelineNotices::of(page_->splitter()->widget(1)).trimToFit();
                    },
                    [&model, rangeBefore, settled] {
                        // Without a custom range beforehand rangeBefore is empty and any custom
                        // range counts as new; otherwise the range must differ from the old one.
                        return model.preset() == DatePreset::custom && model.customRange() &&
                               model.customRange() != *rangeBefore && settled();
                    },
                    Screen::fit, true});
    // Copy takes a range that fits what the AI accepts pasted.
    walk.push_back(rangeChange(DatePreset::thirtyDays));
    // Copy, as the action bar's button asks for it once the warning has been answered.
    auto copies = std::make_shared<int>(0);
    // Connected once, while the walk is built. Counting the rises means a copy is not missed if
    // didCopy() has dropped again by the time done is asked.
    connect(&model, &AppModel::didCopyChanged, this, [&model, copies] {
        if (model.didCopy())
            ++*copies;
    });
    auto copiesBefore = std::make_shared<int>(0);
    walk.push_back({QStringLiteral("copy"),
                    [&model, copies, copiesBefore] {
                        *copiesBefore = *copies;
                        model.perform(PendingExport::copy(), true);
                    },
                    [this, &model, copies, copiesBefore] {
                        // A copy that did not take says so in the notice or the blocker.
                        if (model.exportNotice() || model.exportBlocker() || model.pendingExport()) {
                            // The notice is reported before the blocker, and the pending warning
                            // only when neither is set.
                            fail(QStringLiteral("copy refused: ") +
                                 QString::fromStdString(model.exportNotice()    ? *model.exportNotice()
                                                        : model.exportBlocker() ? *model.exportBlocker()
                                                                                : std::string("the warning")));
                            // fail() has already ended the step; returning true here would let
                            // check() complete it as well and schedule the next one.
                            return false;
                        }
                        return *copies > *copiesBefore;
                    },
                    Screen::none});

    return walk;
}

// Runs once per timer tick. Ticks 0 to 239 each scroll and time one frame; the next one finds 240
// frames, stops the timer and notes the summary.
void JourneyProbe::scrollFrame()
{
    TranscriptTextView* view = readingView();
    const int frame = static_cast<int>(frames_.size());
    // The view is needed only while frames remain; the summary works without it.
    if (view == nullptr && frame < scrollFrames) {
        fail(QStringLiteral("the reading view went away"));
        return;
    }
    if (frame >= scrollFrames) {
        frameTimer_.stop();
        if (!frames_.empty()) {
            std::vector<double> sorted = frames_;
            std::sort(sorted.begin(), sorted.end());
            note(QStringLiteral("frames"), static_cast<qint64>(sorted.size()));
            // Milliseconds become whole microseconds, so 4.25 is noted as 4250. With 240 frames
            // the median is the value at index 120 and the 95th percentile the one at index 228,
            // which leaves 11 frames at or above it.
            note(QStringLiteral("frame_median_us"), static_cast<qint64>(sorted[sorted.size() / 2] * 1000));
            note(QStringLiteral("frame_p95_us"), static_cast<qint64>(sorted[sorted.size() * 95 / 100] * 1000));
            note(QStringLiteral("frame_max_us"), static_cast<qint64>(sorted.back() * 1000));
            note(QStringLiteral("frames_over_16ms"),
                 std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms >= 16.0; }));
        }
        // Comes after the notes, since completing the step copies them into its line. The timer is
        // stopped by now, so done holds.
        check();
        return;
    }
    QScrollBar* bar = view->verticalScrollBar();
    // Mostly a wheel notch (three lines), a page every twentieth frame, back up in the second half.
    const int line = std::max(1, bar->singleStep());
    // Frames 19, 39 and so on up to 239 move a page: six on the way down and six on the way up.
    const int step = frame % 20 == 19 ? bar->pageStep() : 3 * line;
    QElapsedTimer took;
    took.start();
    // The bar clamps the value to its range, so a short transcript stays at its end until the
    // direction turns.
    bar->setValue(bar->value() + (frame < scrollFrames / 2 ? step : -step));
    // repaint() paints before it returns, which puts the drawing inside the measured time;
    // update() would only queue it.
    view->viewport()->repaint();
    frames_.push_back(static_cast<double>(took.nsecsElapsed()) / 1e6);
}

}  // namespace ostrel
