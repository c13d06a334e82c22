/*
 * Gives the app's tests one Qt application and a home from which to build models. A test sets the
 * home's fields, may write a sample database, and then calls makeModel, which hands those fields
 * to an AppModel. After that, settling and advancing let queued and timed work finish before
 * anything is checked. ReadyModelTest runs this sequence in its set-up.
 */
#include "app/support/AppTestSupport.h"

#include <stdexcept>

#include "ostrelkit/redaction/FingerprintKey.h"
#include "tools/sampledb/Generator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace ostrel::test {

namespace {

// Stays null when an application already existed, and then the reset at the end does nothing.
std::unique_ptr<QGuiApplication> application;

// Ends the application when the tests end: left to the exit handlers it would outlive the
// thread storage its font cache needs once text has been drawn (a PDF export).
class ApplicationLifetime : public testing::Environment {
public:
    void TearDown() override { application.reset(); }
};

// Registered during static initialisation, before any test runs. googletest takes ownership of the
// environment and deletes it, hence the bare new.
[[maybe_unused]] testing::Environment* const lifetime = testing::AddGlobalTestEnvironment(new ApplicationLifetime);

}  // namespace

void ensureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    // No display is needed, whatever the environment offers.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and not locals of this call.
    static int argc = 1;
    static char name[] = "ostrel-tests";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
}

ModelHome::ModelHome()
{
    // Comes before the stores because the key callback below needs the application's thread.
    ensureApplication();
    // The callbacks capture this home and read its fields when called, so a test can change the
    // key's behaviour after construction.
    redactions_ = std::make_unique<RedactionStore>(
        settings, RedactionSecret{[this] {
                                      // Counts only calls made while no key is held. Two failures
                                      // and then a success count as 3, and later calls add
                                      // nothing.
                                      if (!redactionKeyHeld) {
                                          ++redactionKeyCalls;
                                          if (QThread::currentThread() == QCoreApplication::instance()->thread())
                                              ++redactionKeyCallsOnMainThread;
                                      }
                                      if (redactionKeyFails)
                                          throw std::runtime_error(
                                              "The system's random source failed to make a redaction key.");
                                      // Set after the possible throw, so a failed attempt leaves
                                      // the key unheld and the next one is counted again.
                                      redactionKeyHeld = true;
                                      std::array<uint8_t, 32> bytes{};
                                      bytes.fill(redactionKeyFill);
                                      return *FingerprintKey::fromBytes(bytes);
                                  },
                                  [this] { return !redactionKeyFetched || redactionKeyHeld.load(); },
                                  [this] { return redactionKeyKept.load(); }});
    prompts_ = std::make_unique<PromptBank>(PromptStore(folder_ / "MyPrompts.json"));
}

void ModelHome::generate(int messages, bool contacts, uint64_t seed)
{
    sample::GeneratorOptions options;
    options.seed = seed;
    options.messages = messages;
    options.people = 12;
    options.groups = 4;
    sample::generate(chatDB(), options, contacts ? std::optional(contactsFile()) : std::nullopt);
}

// The model receives pointers to members of this home and a callback that reads `keyPress` later,
// so the home must outlive it.
std::unique_ptr<AppModel> ModelHome::makeModel(const DeviceSource* device)
{
    AppModel::Setup setup{settings, *redactions_, scheduler, pools};
    setup.device = device;
    if (device == nullptr)
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = prompts_.get();
    setup.chatDB = chatDB();
    setup.contactsFile = contactsFile();
    setup.addressBook = &addressBook;
    setup.region = "US";
    setup.access = &access;
    setup.catalog = catalog;
    setup.clipboard = &clipboard;
    setup.announcer = &announcer;
    setup.alert = &alert;
    setup.fileChooser = fileChooser ? fileChooser : &chooser;
    setup.isKeyPress = [this] { return keyPress; };
    setup.undoStack = undoStack;
    setup.settingsUndoStack = settingsUndoStack;
    setup.keyWork = keyWork;
    setup.dateBounds = dateBounds;
    // A whole probe function wins over a fixed answer. The answer is copied, so changing
    // `probeAnswer` later does not affect a model already made; with neither, Setup's own default
    // stays.
    if (probe)
        setup.probe = probe;
    else if (probeAnswer) {
        const MessagesAccess::AccessProbe answer = *probeAnswer;
        setup.probe = [answer](const std::filesystem::path&) { return answer; };
    }
    return std::make_unique<AppModel>(std::move(setup));
}

// Settles while the address book holds requests back: the work in flight never reaches zero then,
// so rest means that only the book's waiting requests remain. With 3 in flight and 1 waiting it
// goes on; at 1 and 1, both before and after a round of events, it returns.
void ModelHome::settleBesideHeldBook()
{
    for (;;) {
        // As in Pools::settle: only a round that began with nothing else in flight has
        // delivered everything.
        const bool restBefore = pools.inFlight() == addressBook.waiting();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (pools.inFlight() == addressBook.waiting()) {
            if (restBefore)
                return;
            // Rest was reached only during this round, and the work that finished may have posted
            // results, so one more round delivers them.
            continue;
        }
        pools.waitForChange(std::chrono::milliseconds(20));
    }
}

// Moves time in steps and settles after each, so work started by one timer is done before the next
// step. With `by` 50 and `step` 20 it advances 20, 20 and 10. The step must be above zero for the
// loop to end.
void ModelHome::advance(std::chrono::milliseconds by, std::chrono::milliseconds step)
{
    settle();
    for (std::chrono::milliseconds done{0}; done < by; done += step) {
        scheduler.advance(std::min(step, by - done));
        settle();
    }
}

void ReadyModelTest::SetUp()
{
    home.generate();
    model = home.makeModel();
    model->start();
    home.settle();
    // A fatal failure in SetUp keeps the test body from running on a model that is not ready.
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
}

}  // namespace ostrel::test
