#pragma once

// What the application's tests share: one Qt application object on the offscreen
// platform, and a model made over a generated Messages database in a scratch home with
// memory settings, a fake scheduler and the real pools.

#include "app/model/AppModel.h"
#include "app/model/DatabaseAccess.h"
#include "app/platform/MemoryClipboard.h"
#include "app/support/FakeOutputs.h"
#include "app/support/FakeScheduler.h"
#include "support/FakeAddressBook.h"
#include "support/TestSupport.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <future>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::test {

// Counts the emissions of one signal while it lives.
class SignalCount {
public:
    template <class Object, class Signal>
    SignalCount(const Object* sender, Signal signal)
    {
        QObject::connect(sender, signal, &context_, [this] { ++count_; });
    }
    int count() const { return count_; }

private:
    QObject context_;
    int count_ = 0;
};

// Makes the application object once per test program.
void ensureApplication();

// Runs `work` on a thread while this thread serves the application's events (a server under
// test answering a client on that thread, say), and gives its result.
template <class Work>
auto serveEventsWhile(Work work)
{
    auto future = std::async(std::launch::async, std::move(work));
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

// A scratch home: the database and contacts paths a model reads, and its services.
class ModelHome {
public:
    ModelHome();

    const std::filesystem::path& home() const { return folder_.path(); }
    std::filesystem::path chatDB() const { return folder_ / "chat.db"; }
    std::filesystem::path contactsFile() const { return folder_ / "contacts.vcf"; }

    // Writes a generated history (and its contacts file when asked).
    void generate(int messages = 2000, bool contacts = true, uint64_t seed = 1);

    // The desktop's address book the models read: one that answers and holds no card, as on
    // most desktops, unless the test says otherwise. It outlives the pools, whose jobs read it.
    FakeAddressBook addressBook{AddressBook::Reading{}};
    MemorySettings settings;
    // The pools go first, waiting for their jobs, before the clock those jobs sleep on.
    FakeScheduler scheduler{&pools};
    Pools pools;
    DatabaseAccess access;
    std::optional<MessagesAccess::AccessProbe> probeAnswer;  // set: the probe's injected answer
    AppModel::Probe probe;                   // set: the probe itself (before `probeAnswer`)
    AppModel::DateBoundsReader dateBounds;   // set: how the models read the date bounds beside a load
    const TargetCatalog* catalog = nullptr;  // none: the shared catalogue
    // The outputs' services the model is made with.
    MemoryClipboard clipboard;
    FakeFileChooser chooser;
    FileChooser* fileChooser = nullptr;  // set: used instead of `chooser`
    FakeAnnouncer announcer;
    FakeAlert alert;
    bool keyPress = false;  // what the model's key-press hook answers
    // Handed to the models made here when set.
    QUndoStack* undoStack = nullptr;
    QUndoStack* settingsUndoStack = nullptr;
    // Set: the redaction key cannot be had, as when the system's random source fails.
    bool redactionKeyFails = false;
    // Set: the key is not at hand until a call has fetched it, as with the desktop's keyring.
    bool redactionKeyFetched = false;
    // Whether this process has the key; a test clears it for the next run.
    std::atomic<bool> redactionKeyHeld{false};
    // The key's calls that asked the store (not yet held), and those on the main thread.
    std::atomic<int> redactionKeyCalls{0};
    std::atomic<int> redactionKeyCallsOnMainThread{0};
    // Cleared: the key is one of this process alone, as when no Secret Service keeps it,
    // and `redactionKeyFill` fills it (0 is the key every run has kept).
    std::atomic<bool> redactionKeyKept{true};
    std::atomic<uint8_t> redactionKeyFill{0};
    // Handed to the models made here as the work that fetches the key.
    std::function<void(std::function<void()>)> keyWork;

    // A model over this home. The last-place key is all zeros unless `device` is given.
    std::unique_ptr<AppModel> makeModel(const DeviceSource* device = nullptr);

    // Runs the event loop until the model's background work has settled.
    void settle() { pools.settle(); }
    // The same while the address book holds its reads (FakeAddressBook::hold): until nothing
    // is in flight but those reads.
    void settleBesideHeldBook();
    // Advances the fake clocks in steps, settling after each.
    void advance(std::chrono::milliseconds by, std::chrono::milliseconds step = std::chrono::seconds(1));

private:
    TempDir folder_;
    std::unique_ptr<RedactionStore> redactions_;
    std::unique_ptr<PromptBank> prompts_;
};

// A model over a generated home, started and ready: where most model tests begin.
class ReadyModelTest : public ::testing::Test {
protected:
    void SetUp() override;

    ModelHome home;
    std::unique_ptr<AppModel> model;
};

}  // namespace ostrel::test
