// The guided tour over the main window the application shows, on a generated home: each
// step with its cut-out, ring and card over the page's own areas; the reading step pointing
// at a flagged item; the copy step when the payload must go as a file; the Quick Copy card
// at its start, while it types and once copied; and the stage part of the way through its
// motion: gliding between two steps, leaving at the end, and the drop falling onto the Copy
// button.

#include "tools/shots/MainWindowShot.h"
#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/reading/TranscriptTextView.h"
#include "app/shell/MainWindow.h"
#include "app/style/Motion.h"
#include "app/tour/TourCards.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tour/TourQuickCopyCard.h"
#include "app/tour/TourStep.h"

#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::shots {

namespace {

// A returning user's generated home with a conversation open that holds a flagged item, for
// the reading step to point at, and that fits into one message, for the copy step's button.
struct TourHome : GeneratedHome<StillScheduler> {
    std::optional<TokenMeter> measured;

    TourHome() : GeneratedHome(7, 14, 4, 4000)
    {
        setUpBefore(*model);
        pools.settle();
        // The longest one-to-one conversation with something flagged, one that fits first.
        std::optional<std::string> chosen;
        std::pair<bool, int64_t> best{false, -1};
        for (const Conversation& conversation : model->conversations()) {
            if (conversation.isGroup)
                continue;
            model->select(conversation.id);
            pools.settle();
            if (model->reviewMarks().detected.empty() || !model->meter())
                continue;
            const std::pair<bool, int64_t> rank{model->meter()->fitsPaste(), conversation.messageCount};
            if (rank > best) {
                best = rank;
                chosen = conversation.id;
            }
        }
        if (chosen) {
            model->select(*chosen);
            pools.settle();
        }
        measured = model->meter();
    }

    static TourHome& shared()
    {
        static TourHome instance;
        return instance;
    }
};

// Serves the event loop until `done` holds (or a bound only a hang reaches).
void until(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
}

// The window's transcript on screen.
TranscriptTextView* shownTranscript(const QWidget& window)
{
    for (TranscriptTextView* view : window.findChildren<TranscriptTextView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Lets the window's transcript be laid out and its first screen made ready, as a reader
// would see it before the tour's step looks for a flagged item in it.
void transcriptReady(const QWidget& window)
{
    until([&window] {
        const TranscriptTextView* view = shownTranscript(window);
        return view != nullptr && !view->isIndexing() && !view->isPreparing();
    });
}

enum class Demo { start, typing, copied };

// A picture taken part of the way through the tour's motion: after the steps have settled,
// `change` moves the tour and the clock runs `seconds` further.
struct Moment {
    std::function<void(TourController&)> change;
    double seconds = 0;
};

std::unique_ptr<QWidget> tourWindow(const ShotContext& context, int steps, bool saveHero, Demo demo,
                                    const std::optional<Moment>& moment = std::nullopt)
{
    TourHome& home = TourHome::shared();
    AppModel& model = *home.model;
    std::optional<TokenMeter> meter = home.measured;
    if (saveHero && meter) {
        // Too long to paste, short enough for a file.
        meter->tokens = (pasteLimit(meter->window) + meter->apiWindow) / 2;
    }
    model.setMeter(meter);
    // The window's views, and so the tour's stage, run on a clock the picture moves by hand.
    auto clock = std::make_shared<PictureClock>();
    TourController& tour = TourController::shared();
    tour.stop();
    std::unique_ptr<MainWindow> window =
        mainWindow(context, model, *clock, ModelPhase::of(ModelPhase::Kind::ready), MainWindow::defaultSize);
    // The window keeps its clock; the tour ends with the window, before any other picture,
    // and the work the window left running ends while the application is there to take it.
    QObject::connect(window.get(), &QObject::destroyed, [clock, &home] {
        TourController::shared().stop();
        home.pools.settle();
    });
    window->show();
    QApplication::processEvents();
    transcriptReady(*window);
    // For the reading step the reader has gone to the first flagged item, as the review list
    // takes them there; the other steps show the page as it opens.
    const std::shared_ptr<const Transcript::RenderResult> result = model.renderedResult();
    if (steps == rawValue(TourStep::read) && result && !result->highlightMarks().empty()) {
        const Transcript::OutputRange first = result->highlightMarks().front().outputRange;
        model.navigate(TextRange{first.location, first.length});
        // The item lands in view selected; only brought into view, it raises no redaction
        // controls over it.
        until([&window] {
            const TranscriptTextView* view = shownTranscript(*window);
            return view != nullptr && view->selection().length > 0;
        });
        if (TranscriptTextView* view = shownTranscript(*window))
            view->setSelection(UnitRange{view->selection().location, 0});
        QApplication::processEvents();
    }
    tour.start(TourController::Audience::newUser);
    for (int i = 0; i < steps; ++i)
        tour.next();
    QApplication::processEvents();
    // The step comes to rest on the window's clock: its ring settles and the page answers
    // what was done on it. The Quick Copy card's demonstration plays on that clock on and
    // on, so that card is held at its start.
    if (steps != rawValue(TourStep::quickCopy))
        clock->advance(2);
    if (moment) {
        // Everything up to the change is laid out and has come to rest; the change moves.
        const bool wasInstant = Motion::instant();
        Motion::setInstant(false);
        moment->change(tour);
        clock->advance(moment->seconds);
        Motion::setInstant(wasInstant);
    }
    auto* overlay = window->findChild<TourOverlay*>();
    if (auto* card = overlay != nullptr ? qobject_cast<TourQuickCopyCard*>(overlay->card()) : nullptr) {
        if (demo == Demo::typing) {
            card->caps().front()->setPressed(true);
            card->mock()->setTyped(QStringLiteral("An"));
        } else if (demo == Demo::copied) {
            card->mock()->setTyped(TourQuickCopyCard::firstNameWord(model));
            card->mock()->setFound(true);
            card->mock()->setCopied(true);
        }
    }
    return window;
}

Screen step(const char* name, const char* summary, int steps, bool saveHero = false, Demo demo = Demo::start)
{
    return Screen{name, summary, [=](const ShotContext& context) { return tourWindow(context, steps, saveHero, demo); }};
}

const Registration who{step("tour-who", "the first step: the sidebar, for a new user", 0)};
const Registration howMuch{step("tour-how-much", "How much: the range control and the timeline", 1)};
const Registration whichAI{step("tour-which-ai", "Which AI: the AI control and the fit sentence", 2)};
const Registration read{step("tour-read", "reading: the ring on a flagged item", 3)};
const Registration prompts{step("tour-prompts", "the prompt menu", 4)};
const Registration copy{step("tour-copy", "the Copy button", 5)};
const Registration save{step("tour-copy-save", "too long to paste: Save for Upload", 5, true)};
const Registration demoStart{step("tour-quick-copy", "the Quick Copy card at its start", 6)};
const Registration demoTyping{step("tour-quick-copy-typing", "the Quick Copy card pressing keys and typing", 6, false,
                                   Demo::typing)};
const Registration demoCopied{step("tour-quick-copy-copied", "the Quick Copy card once copied", 6, false, Demo::copied)};

Screen moment(const char* name, const char* summary, int steps, Moment at)
{
    return Screen{name, summary, [=](const ShotContext& context) {
                      return tourWindow(context, steps, false, Demo::start, at);
                  }};
}

const Registration glide{moment("tour-glide", "between Who and How much: the cut-out gliding, the card not yet in", 0,
                                Moment{[](TourController& tour) { tour.next(); }, 0.09})};
const Registration slide{moment("tour-slide", "between Who and How much: the card sliding into place", 0,
                                Moment{[](TourController& tour) { tour.next(); }, 0.16})};
const Registration leave{moment("tour-exit", "the tour ending: the cut-out opening out as the stage fades", 2,
                                Moment{[](TourController& tour) { tour.skip(); }, 0.07})};
const Registration drop{moment("tour-copy-drop", "the copy step: the drop falling onto the Copy button", 4,
                               Moment{[](TourController& tour) { tour.next(); }, 0.62})};

}  // namespace

}  // namespace ostrel::shots
