// First-run setup and the database screens: every setup step and state of the access
// card, both guidance screens with the note open, the downloading count, the unsupported
// database after Copy Details, and a failure, each at the main window's default size.

#include "ostrelkit/contacts/AddressBook.h"
#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/StillClock.h"

#include "app/model/AppModel.h"
#include "app/model/DatabaseAccess.h"
#include "app/paper/QuietStage.h"
#include "app/platform/Pools.h"
#include "app/setup/DatabaseGuidance.h"
#include "app/setup/DownloadingView.h"
#include "app/setup/ErrorView.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/TermsGateView.h"
#include "app/setup/UnsupportedView.h"
#include "app/style/Motion.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "ostrelkit/sqlite/SqliteError.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <string>

namespace ostrel::shots {

namespace {

using Kind = ModelPhase::Kind;
using Probe = MessagesAccess::AccessProbe;

// Nothing scheduled in a picture ever fires: the not-yet line and the grant's wait hold.
class FrozenScheduler final : public Scheduler {
public:
    // Time itself still runs on the system clock; only scheduled work is held back.
    SteadyClock& clock() override { return SteadyClock::system(); }
    // A fixed date, so that whatever a screen derives from today comes out the same on each run.
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    // The callback is dropped without being stored, so nothing can run it later. The caller still
    // gets a real Handle, with a flag of its own, to keep as usual.
    Handle schedule(Duration, std::function<void()>) override { return Handle(std::make_shared<std::atomic<bool>>(true)); }
};

// A model that is never started, the access watcher answering `probe`, and the services
// of setup with a clipboard that keeps what it is given.
struct SetupHome {
    // Wires the model to the members of this struct, so that neither the user's settings nor their
    // clipboard comes into a picture.
    explicit SetupHome(Probe probe) : probeAnswer(probe)
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        // Both paths lie in the temporary folder, and nothing here creates either file. The model
        // is not started, so the screens depend on the phase each picture sets and not on a load.
        setup.chatDB = std::filesystem::path(folder.path().toStdString()) / "Library/Messages/chat.db";
        setup.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        setup.addressBook = &AddressBook::none();
        setup.region = "US";
        // The model and the access watcher share this one object, so a picture that calls
        // `needed.setNeeded(true)` changes what both of them see.
        setup.access = &needed;
        model = std::make_unique<AppModel>(std::move(setup));
        // Copies go to the `clipboard` string and pastes read it back, which leaves the desktop's
        // clipboard alone. Opening a link does nothing, so no browser starts while pictures are
        // taken.
        services.writeClipboard = [this](const QString& text) { clipboard = text; };
        services.readClipboard = [this] { return std::optional<QString>(clipboard); };
        services.openUrl = [](const QUrl&) {};
    }

    // The order of the members matters, since they are built from the top down and destroyed from
    // the bottom up. The prompt store needs the folder's path, the redactions need the settings,
    // and the model holds references to the settings, redactions, scheduler and pools, so it
    // stands after them and goes before them.
    QTemporaryDir folder;
    MemorySettings settings;
    // The secret comes from a function that returns a random key, so no stored key has to exist.
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    FrozenScheduler scheduler;
    Pools pools;
    DatabaseAccess needed;
    // Stands before `access`, whose probe reads it. The probe looks at the value on each call, so
    // the answer is the one held at the time of the check.
    Probe probeAnswer;
    FullDiskAccess access{scheduler, needed, [this] { return probeAnswer; }};
    std::unique_ptr<AppModel> model;
    QString clipboard;
    // The illustrations run on a clock of their own that only the picture moves.
    PictureClock sceneClock;
    // Comes last because it refers to the scheduler, the access watcher and the scene clock, which
    // must all exist by then.
    SetupServices services{.scheduler = scheduler, .access = access, .scenes = SetupScenes::paper(sceneClock)};

    // Lands the illustrations on `screen` and moves their clock `seconds` on.
    void moveScenes(QWidget& screen, double seconds)
    {
        // Only the stages that exist at this moment are found. A page built later needs another
        // call, which is why this runs after a flow has moved to its page, and again at each step
        // of a slide.
        for (QuietStage* stage : screen.findChildren<QuietStage*>())
            stage->appear();
        // The clock moves after the stages have appeared, so the time passed here counts for them
        // too.
        sceneClock.advance(seconds);
    }
};

// The screen with the home it was made over; the screen goes first.
class SetupShot : public QWidget {
public:
    explicit SetupShot(std::unique_ptr<SetupHome> home) : home_(std::move(home))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Set before a picture's own preparation runs, so that the smallest-window pictures can
        // replace it.
        resize(1120, 740);
    }
    // Qt deletes child widgets in the QWidget destructor, which runs after this class's members
    // are gone. Left to that, the screen would outlive the model and services it refers to.
    // Deleting it here, while `home_` still stands, keeps the order right; it also removes the
    // screen from its parent, so it is not deleted twice. With no screen held, deleting null does
    // nothing.
    ~SetupShot() override { delete screen_; }

    SetupHome& home() { return *home_; }
    template <class View>
    View* hold(View* screen)
    {
        // Remembered for the destructor, which deletes one screen only, so each shot is meant to
        // hold a single screen. The concrete type is returned so that the caller can go on working
        // with the view.
        screen_ = screen;
        layout()->addWidget(screen);
        return screen;
    }

private:
    std::unique_ptr<SetupHome> home_;
    QWidget* screen_ = nullptr;
};

using Prepare = std::function<void(SetupShot& shot, SetupHome& home)>;

// The common path of the setup pictures. `before` shapes the model and the shot while no page
// exists, and `after` moves the finished flow to the page wanted. Everything is copied into the
// function, and each call makes a new home, so one picture's agreement or intent does not reach
// another.
Screen flowShot(const char* name, const char* summary, SetupMode mode, Probe probe, ModelPhase phase, Prepare before,
                std::function<void(SetupFlow&)> after = {})
{
    return Screen{name, summary, [=](const ShotContext&) {
                      auto shot = std::make_unique<SetupShot>(std::make_unique<SetupHome>(probe));
                      SetupHome& home = shot->home();
                      // Set by hand because the model is not started and no load will bring it to
                      // a phase.
                      home.model->setPhase(phase);
                      // Both steps may be left empty, and calling an empty std::function throws,
                      // hence the checks.
                      if (before)
                          before(*shot, home);
                      // Built only now, so that the flow starts from the phase, the agreements and
                      // the size already in place.
                      SetupFlow* flow = shot->hold(new SetupFlow(mode, *home.model, home.services));
                      if (after)
                          after(*flow);
                      // Last, so that the stages of the page `after` moved to are the ones that
                      // appear. Five seconds on the scene clock carry their drawings past the
                      // opening.
                      home.moveScenes(*shot, 5);
                      return std::unique_ptr<QWidget>(std::move(shot));
                  }};
}

// Puts the welcome and the terms behind the reader, so that a flow built afterwards can open on
// the access page. The shot is unused and is there to match the form of Prepare.
void agreeToTerms(SetupShot&, SetupHome& home)
{
    home.model->completeWelcome();
    home.model->acceptLegal();
}

// Must stay above the registrations that copy it: objects in one source file are initialized in
// the order they are written, and a use further up would copy a phase not yet constructed.
const ModelPhase checking = ModelPhase::checking();

// No step follows the building of the flow, so it stays on the page where a first run opens.
const Registration welcome{flowShot("setup-welcome", "the first run's welcome page", SetupMode::firstRun, Probe::denied,
                                    ModelPhase::of(Kind::needsAccess),
                                    [](SetupShot&, SetupHome& home) { home.needed.setNeeded(true); })};
const Registration ask{flowShot("setup-ask", "the ask page with \"Read the tone\" chosen", SetupMode::firstRun,
                                Probe::denied, ModelPhase::of(Kind::needsAccess),
                                [](SetupShot&, SetupHome& home) {
                                    // Access is marked as needed and the intent chosen before the
                                    // flow exists, so the ask page is built with the choice
                                    // already made.
                                    home.needed.setNeeded(true);
                                    home.model->setIntentPrompt(std::string("tone"));
                                },
                                [](SetupFlow& flow) { flow.navigation().advance(); })};
const Registration terms{flowShot("setup-terms", "the terms page, nothing ticked: Agree and Continue faded",
                                  SetupMode::firstRun, Probe::denied, ModelPhase::of(Kind::needsAccess),
                                  [](SetupShot&, SetupHome& home) { home.needed.setNeeded(true); },
                                  [](SetupFlow& flow) {
                                      // Two steps: from welcome to the ask page, then from there
                                      // to the terms.
                                      flow.navigation().advance();
                                      flow.navigation().advance();
                                  })};
// The smallest main window, which holds the page to its size: the illustration gives way to
// the text and the boxes.
const Registration termsSmallest{flowShot("setup-terms-smallest", "the terms page at the smallest window, 820 by 520",
                                          SetupMode::firstRun, Probe::denied, ModelPhase::of(Kind::needsAccess),
                                          [](SetupShot& shot, SetupHome& home) {
                                              home.needed.setNeeded(true);
                                              // The minimum is set as well as the size because a
                                              // layout otherwise raises its widget's minimum to
                                              // what the content asks for, and the shot could grow
                                              // past 820 by 520. Qt leaves a minimum alone that
                                              // was set explicitly.
                                              shot.setMinimumSize(820, 520);
                                              shot.resize(820, 520);
                                          },
                                          [](SetupFlow& flow) {
                                              flow.navigation().advance();
                                              flow.navigation().advance();
                                          })};
const Registration askSmallest{flowShot("setup-ask-smallest", "the ask page at the smallest window, 820 by 520",
                                        SetupMode::firstRun, Probe::denied, ModelPhase::of(Kind::needsAccess),
                                        [](SetupShot& shot, SetupHome& home) {
                                            home.needed.setNeeded(true);
                                            home.model->setIntentPrompt(std::string("tone"));
                                            // Held down as in the terms picture above, so that the
                                            // page has to fit itself to 820 by 520.
                                            shot.setMinimumSize(820, 520);
                                            shot.resize(820, 520);
                                        },
                                        [](SetupFlow& flow) { flow.navigation().advance(); })};
// Only the welcome is marked as done. Agreeing to the terms is left out, unlike in agreeToTerms,
// because the terms are what this picture has to show.
const Registration termsTicked{flowShot("setup-terms-ticked", "the terms alone after a change, both boxes ticked",
                                        SetupMode::terms, Probe::ok, ModelPhase::of(Kind::ready),
                                        [](SetupShot&, SetupHome& home) { home.model->completeWelcome(); },
                                        [](SetupFlow& flow) {
                                            // Ticked as a click ticks them: the boxes and
                                            // the button that follows them.
                                            if (auto* terms = flow.findChild<TermsGateView*>()) {
                                                terms->docsBox()->setChecked(true);
                                                terms->platformBox()->setChecked(true);
                                            }
                                        })};
const Registration accessWaiting{flowShot("setup-access", "the access page of a first run, waiting for access",
                                          SetupMode::firstRun, Probe::denied, ModelPhase::of(Kind::needsAccess),
                                          [](SetupShot& shot, SetupHome& home) {
                                              // With both the welcome and the terms done, a first
                                              // run has the access page left to show, so no
                                              // navigation is needed afterwards.
                                              home.needed.setNeeded(true);
                                              agreeToTerms(shot, home);
                                          })};
const Registration accessNotYet{flowShot("setup-access-not-yet", "the access page after a failed Check Again",
                                         SetupMode::access, Probe::denied, checking,
                                         [](SetupShot& shot, SetupHome& home) {
                                             agreeToTerms(shot, home);
                                             // The check runs before the flow is built, so the
                                             // page finds a refusal already recorded. The probe
                                             // answers denied here.
                                             home.access.checkNow();
                                         })};
const Registration accessGranted{flowShot("setup-access-granted", "the access page once chat.db opened",
                                          SetupMode::access, Probe::ok, checking,
                                          [](SetupShot& shot, SetupHome& home) {
                                              agreeToTerms(shot, home);
                                              // The same steps as in the picture above; only the
                                              // probe's answer differs, and that alone turns the
                                              // refusal into a grant.
                                              home.access.checkNow();
                                          })};
const Registration tip{flowShot("setup-tip", "the tip page of a replayed welcome", SetupMode::replay, Probe::ok,
                                ModelPhase::of(Kind::ready),
                                [](SetupShot& shot, SetupHome& home) {
                                    agreeToTerms(shot, home);
                                    // Asks for the welcome again although setup is complete and
                                    // the phase is ready. One step then leads from the welcome to
                                    // the tip.
                                    home.model->setReplayWelcome(true);
                                },
                                [](SetupFlow& flow) { flow.navigation().advance(); })};

// A first run moving from the welcome page to the ask page (or back), `ms` into the change:
// the old page's parts leaving, the new ones coming in after their waits, the dots' highlight
// on its way to the next dot.
Screen slideShot(const char* name, const char* summary, bool forward, qint64 ms)
{
    // Works with two clocks: the still clock drives Qt's animations and the home's scene clock
    // drives the illustrations. The slide is played in small steps on both and then left where it
    // stands.
    return Screen{name, summary, [=](const ShotContext&) {
                      auto shot = std::make_unique<SetupShot>(std::make_unique<SetupHome>(Probe::denied));
                      SetupHome& home = shot->home();
                      home.model->setPhase(ModelPhase::of(Kind::needsAccess));
                      home.needed.setNeeded(true);
                      // Qt measures its animations' time on the wall clock whenever no
                      // animation runs, and lets that time into the first step of motion
                      // started from stillness; a wait that outlasts the picture, started
                      // before anything else moves, keeps every step on the still clock.
                      auto* clock = new StillClock(shot.get());
                      // Its value goes unused; it is here only to be running. As a child of the
                      // shot it lasts until the picture is done.
                      auto* keepTime = new QVariantAnimation(shot.get());
                      keepTime->setStartValue(0.0);
                      keepTime->setEndValue(1.0);
                      // Ten minutes, far more than the picture uses: the wait for the parts is at
                      // most 600 frames of 16 ms, or 9.6 seconds, and the longest slide here adds
                      // 0.2 seconds.
                      keepTime->setDuration(600'000);
                      keepTime->start();
                      clock->advance(0);
                      // In motion from the start: the pages built ahead are built for it.
                      const bool wasInstant = Motion::instant();
                      // Motion's setting is shared by the whole program, so the old value is kept
                      // above and put back at the end. Without that, pictures taken later would be
                      // caught in motion as well.
                      Motion::setInstant(false);
                      SetupFlow* flow = shot->hold(new SetupFlow(SetupMode::firstRun, *home.model, home.services));
                      // The way back has to begin on the ask page, so the flow steps there before
                      // it is first shown.
                      if (!forward)
                          flow->navigation().advance();
                      shot->show();
                      QCoreApplication::processEvents();
                      home.moveScenes(*shot, 5);  // the old page's picture long at rest
                      // The reader pauses before the click: the flow builds the pages next to
                      // this one and pictures its parts, as many frames as that takes.
                      for (int frame = 0; frame < 600 && !flow->scaffold()->partsPictured(); ++frame)
                          clock->advance(16);
                      // The move starts only after the waiting frames, so `ms` counts from here
                      // and the time spent on building pages is not part of it.
                      if (forward)
                          flow->navigation().advance();
                      else
                          flow->navigation().go(-1);
                      QCoreApplication::processEvents();  // the new page is laid out from the event loop
                      // Each step moves both clocks by the same time, 10 ms and 0.01 seconds, and
                      // lets stages on the new page appear. For 120 ms that is twelve steps, `at`
                      // going from 0 to 110. A value that is no multiple of ten is rounded up: 125
                      // would take thirteen steps and end at 130.
                      for (qint64 at = 0; at < ms; at += 10) {
                          clock->advance(10);
                          home.moveScenes(*shot, 0.01);
                      }
                      // Put back before the shot is returned. The slide stays part-way because its
                      // clock moves only when told to.
                      Motion::setInstant(wasInstant);
                      return std::unique_ptr<QWidget>(std::move(shot));
                  }};
}

const Registration slideForward{slideShot("setup-slide", "welcome to the ask page 120 ms in: parts sliding left, the dot gliding",
                                          true, 120)};
// Twenty steps of 10 ms, taken from the ask page towards the welcome page.
const Registration slideBack{slideShot("setup-slide-back", "back from the ask page 200 ms in: the welcome page coming in from the left",
                                       false, 200)};

// The common path of the screens outside the flow. `make` builds the view and must hand it to
// `hold`, which puts it in the layout and sees that it is deleted before the home. It is copied
// into the function, so it has to be copyable.
template <class Make>
Screen screenShot(const char* name, const char* summary, ModelPhase phase, Make make)
{
    return Screen{name, summary, [=](const ShotContext&) {
                      auto shot = std::make_unique<SetupShot>(std::make_unique<SetupHome>(Probe::ok));
                      SetupHome& home = shot->home();
                      // Set before `make` runs, because some screens read their content back from
                      // the phase: the unsupported one its problems, the failed one its message.
                      home.model->setPhase(phase);
                      make(*shot, home);
                      home.moveScenes(*shot, 5);
                      return std::unique_ptr<QWidget>(std::move(shot));
                  }};
}

const Registration noDatabase{screenShot("guidance-no-database", "no chat.db yet, the note opened",
                                         ModelPhase::of(Kind::noDatabase), [](SetupShot& shot, SetupHome& home) {
                                             // The view is given pointers into the home, which the
                                             // shot keeps until after the view is deleted.
                                             auto* view = shot.hold(new NoDatabaseGuidanceView(*home.model, &home.services));
                                             view->findChild<TextForwardingNote*>()->setExpanded(true);
                                         })};
const Registration empty{screenShot("guidance-empty", "chat.db without conversations, the note opened",
                                    ModelPhase::of(Kind::empty), [](SetupShot& shot, SetupHome& home) {
                                        auto* view = shot.hold(new EmptyGuidanceView(*home.model, &home.services));
                                        // Opened before the scenes are moved on, so the page
                                        // already has its final content when the illustration
                                        // comes to rest.
                                        view->findChild<TextForwardingNote*>()->setExpanded(true);
                                    })};
const Registration downloading{screenShot("downloading", "messages arriving, 12,345 so far", ModelPhase::downloading(12'345),
                                          [](SetupShot& shot, SetupHome& home) {
                                              // The count is given twice, to the phase and to the
                                              // view. The two must be changed together, along with
                                              // the summary, or the picture will no longer match
                                              // its description.
                                              shot.hold(new DownloadingView(12'345, &home.services));
                                          })};
const Registration unsupported{
    screenShot("unsupported", "an unsupported database after Copy Details",
               ModelPhase::unsupported({SchemaProblem{"message", "date"}, SchemaProblem{"chat", std::nullopt}}),
               [](SetupShot& shot, SetupHome& home) {
                   // The problems come from the model's phase, not from a second list. One names a
                   // column and the other has none, so the view gets both forms to show.
                   auto* view = shot.hold(new UnsupportedView(home.model->phase().problems, *home.model, &home.services));
                   // Called directly in place of a click. Text sent through the services'
                   // writeClipboard ends up in the home's own string.
                   view->copyDetails();
               })};
// What a chat.db that holds no database says: SQLite's words, then what will help.
std::string notADatabase()
{
    // The message is made by the application's own error type, so the picture follows its wording.
    // No connection is passed, so the result code is what tells SQLite's side of the story. The
    // error is a temporary, and returning a std::string keeps the text after it is gone.
    return SqliteError::fromConnection(nullptr, SQLITE_NOTADB,
                                       "Cannot open the Messages database at /home/you/Library/Messages/chat.db")
        .what();
}

const Registration failed{screenShot("error", "a load that failed on a file that is no database",
                                     ModelPhase::failed(notADatabase()), [](SetupShot& shot, SetupHome& home) {
                                         // The message makes the whole trip through the phase, as
                                         // a failed load's would, and is converted from UTF-8 for
                                         // display.
                                         shot.hold(new ErrorView(QStringLiteral("Ostrel could not read your messages"),
                                                                 QString::fromStdString(home.model->phase().message),
                                                                 *home.model, &home.services));
                                     })};

}  // namespace

}  // namespace ostrel::shots
