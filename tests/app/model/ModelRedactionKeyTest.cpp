#include "app/support/AppTestSupport.h"

#include "ostrelkit/base/Text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace ostrel::test {
namespace {

// The redaction key as the desktop's keyring gives it: not at hand until fetched, and
// fetched by work the test runs on a thread of its own when it chooses.
class ModelRedactionKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.generate(600);
        model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_TRUE(model->selectedID());
        first = *model->selectedID();
        for (const MessageRecord& record : model->fullRecords())
            if (record.guid && toUtf16(record.text).size() >= 6 && hidden.size() < 2)
                hidden.push_back(Redaction{*record.guid, IntRange{1, 4}});
        ASSERT_EQ(hidden.size(), 2u);
        for (const Conversation& conversation : model->conversations())
            if (conversation.id != first)
                other = conversation.id;
        ASSERT_FALSE(other.empty());
    }

    // The next run of the application, whose key is still in the keyring.
    void restartWithTheKeyInTheKeyring()
    {
        model.reset();
        home.redactionKeyFetched = true;
        home.redactionKeyHeld = false;
        home.redactionKeyCalls = 0;
        home.redactionKeyCallsOnMainThread = 0;
        home.keyWork = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        model = home.makeModel();
        model->start();
        home.settle();
    }

    // The key's fetches, each on a thread of its own, and their outcome taken back.
    void fetchTheKey()
    {
        std::vector<std::function<void()>> running = std::move(jobs);
        jobs.clear();
        for (std::function<void()>& job : running)
            std::jthread(std::move(job)).join();
        home.settle();
    }

    RedactionSet setOf(std::initializer_list<Redaction> redactions) const
    {
        RedactionSet set;
        for (const Redaction& redaction : redactions)
            set.add(redaction);
        return set;
    }
    RedactionSet stored()
    {
        return home.settings.contains(RedactionStore::anchorsKey)
                   ? model->redactionStore().load(*model->selectedMessages()).redactions
                   : RedactionSet();
    }
    bool pageShown() const { return model->coloredTranscript() != nullptr && !model->isRenderingTranscript(); }

    ModelHome home;
    std::unique_ptr<AppModel> model;
    std::string first;
    std::string other;
    std::vector<Redaction> hidden;
    std::vector<std::function<void()>> jobs;
};

TEST_F(ModelRedactionKeyTest, ThePageWaitsForItsSavedRedactionsAndTheKeyIsFetchedOnceOffTheMainThread)
{
    model->commitRedactions(setOf({hidden[0]}), "Redact");
    const RedactionSet saved = model->redactions();
    restartWithTheKeyInTheKeyring();
    ASSERT_EQ(model->selectedID(), first);

    EXPECT_EQ(jobs.size(), 1u) << "asked for at start, as something is saved";
    EXPECT_EQ(home.redactionKeyCalls, 0);
    EXPECT_FALSE(pageShown()) << "an unredacted page would show what the user hid";
    EXPECT_EQ(model->redactions(), RedactionSet());

    fetchTheKey();
    EXPECT_EQ(home.redactionKeyCalls, 1);
    EXPECT_EQ(home.redactionKeyCallsOnMainThread, 0);
    EXPECT_EQ(model->redactions(), saved);
    ASSERT_TRUE(pageShown());
    ASSERT_EQ(model->renderedResult()->redactedMarks().size(), 1u);
    EXPECT_EQ(model->renderedResult()->redactedMarks().front().redaction, hidden[0]);

    // From now on the key is at hand: pages open and saves land at once.
    model->select(other);
    home.settle();
    model->select(first);
    home.settle();
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(model->redactions(), saved);
    model->commitRedactions(setOf({hidden[0], hidden[1]}), "Redact");
    EXPECT_EQ(stored(), setOf({hidden[0], hidden[1]}));
    EXPECT_TRUE(jobs.empty()) << "fetched once";
}

TEST_F(ModelRedactionKeyTest, AnotherConversationOpenedWhileTheKeyIsFetchedShowsItsOwnPage)
{
    model->commitRedactions(setOf({hidden[0]}), "Redact");
    restartWithTheKeyInTheKeyring();
    ASSERT_FALSE(pageShown());
    model->select(other);
    home.settle();
    fetchTheKey();
    EXPECT_EQ(model->selectedID(), other);
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(model->redactions(), RedactionSet()) << "the first conversation's redactions stay with it";
}

TEST_F(ModelRedactionKeyTest, SavesWaitForTheKeyInOrderAndLandByQuitAtTheLatest)
{
    const struct {
        const char* what;
        bool keyArrivesBeforeQuit;
    } cases[] = {{"the key arrives", true}, {"the application quits first", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.settings.remove(RedactionStore::anchorsKey);
        restartWithTheKeyInTheKeyring();
        ASSERT_EQ(model->selectedID(), first);
        EXPECT_TRUE(jobs.empty()) << "nothing saved: the keyring is not asked at start";
        ASSERT_TRUE(pageShown()) << "nothing saved for this page: it needs no key";

        model->commitRedactions(setOf({hidden[0]}), "Redact");
        model->commitRedactions(setOf({hidden[0], hidden[1]}), "Redact");
        EXPECT_EQ(model->redactions(), setOf({hidden[0], hidden[1]})) << "the page shows them at once";
        EXPECT_FALSE(home.settings.contains(RedactionStore::anchorsKey));
        EXPECT_EQ(jobs.size(), 1u);

        // Opened again before the saves landed, the page waits for them.
        model->select(other);
        home.settle();
        model->select(first);
        home.settle();
        EXPECT_FALSE(pageShown());
        EXPECT_EQ(home.redactionKeyCalls, 0);

        if (c.keyArrivesBeforeQuit) {
            fetchTheKey();
            EXPECT_TRUE(pageShown());
            EXPECT_EQ(model->redactions(), setOf({hidden[0], hidden[1]}));
            EXPECT_EQ(home.redactionKeyCallsOnMainThread, 0);
        } else {
            model.reset();
            home.keyWork = nullptr;
            home.redactionKeyFetched = false;
            model = home.makeModel();
            model->start();
            home.settle();
        }
        EXPECT_EQ(stored(), setOf({hidden[0], hidden[1]})) << "the later save is the one kept";
        jobs.clear();
    }
}

TEST_F(ModelRedactionKeyTest, AKeyThatCannotBeHadIsToldAndThePageShowsNothingMatched)
{
    model->commitRedactions(setOf({hidden[0]}), "Redact");
    home.redactionKeyFails = true;
    restartWithTheKeyInTheKeyring();
    fetchTheKey();
    const std::string failure = "The system's random source failed to make a redaction key.";
    EXPECT_EQ(model->redactionNotice(), failure);
    ASSERT_FALSE(home.announcer.texts.empty());
    EXPECT_EQ(home.announcer.texts.back(), failure);
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(model->redactions(), RedactionSet());
    EXPECT_EQ(home.redactionKeyCallsOnMainThread, 0);

    // The next opening asks again, and the key is had this time.
    home.redactionKeyFails = false;
    model->select(other);
    home.settle();
    model->select(first);
    home.settle();
    EXPECT_FALSE(pageShown());
    fetchTheKey();
    EXPECT_EQ(model->redactions(), setOf({hidden[0]}));
    EXPECT_EQ(home.redactionKeyCallsOnMainThread, 0);
}

// Indexing a large history on two processors holds every utility thread for minutes; the
// first redaction's key is fetched and the redaction saved meanwhile, so that a crash or a
// kill in those minutes loses nothing the user did.
TEST_F(ModelRedactionKeyTest, TheFirstRedactionIsSavedWhileLongWorkHoldsEveryUtilityThread)
{
    // The key is in the keyring, fetched the way the application fetches it.
    model.reset();
    home.redactionKeyFetched = true;
    home.redactionKeyHeld = false;
    home.keyWork = nullptr;
    model = home.makeModel();
    model->start();
    home.settle();

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const struct Release {
        std::promise<void>& release;
        ~Release() { release.set_value(); }
    } releaseAtEnd{release};
    // More jobs than the pool has threads, so that every thread is held and the rest queue.
    for (int i = 0; i < 64; ++i)
        model->pools().run(Pools::Priority::utility, [released] { released.wait(); });
    ASSERT_EQ(home.redactionKeyCalls, 0) << "the key is not yet at hand";

    model->commitRedactions(setOf({hidden[0]}), "Redact");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!home.settings.contains(RedactionStore::anchorsKey) && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(home.redactionKeyCalls, 1);
    EXPECT_EQ(stored(), setOf({hidden[0]})) << "saved while the utility work still runs";
}

// With no Secret Service, or one that does not give the key, a run's key is one of its own:
// the redactions of an earlier run cannot be checked with it, though their messages are as
// they were (Redact All, then `ostrel quick-copy` starting a run of its own).
TEST_F(ModelRedactionKeyTest, AKeyOfThisRunAloneHidesWhatItCannotCheckSaysWhyAndRewritesNothing)
{
    const struct {
        const char* what;
        bool firstRunKept;
    } cases[] = {{"no Secret Service in either run", false}, {"the keyring kept the key of the first run", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.settings.remove(RedactionStore::anchorsKey);
        home.redactionKeyKept = c.firstRunKept;
        home.redactionKeyFill = c.firstRunKept ? 0 : 5;
        restartWithTheKeyInTheKeyring();
        ASSERT_EQ(model->selectedID(), first);
        model->commitRedactions(setOf({hidden[0], hidden[1]}), "Redact");
        fetchTheKey();
        const std::optional<Settings::Data> saved = home.settings.data(RedactionStore::anchorsKey);
        ASSERT_TRUE(saved);

        home.redactionKeyKept = false;
        home.redactionKeyFill = 7;
        restartWithTheKeyInTheKeyring();
        fetchTheKey();
        const std::string notice = "Ostrel could not get its redaction key from the keyring, so it cannot check 2 "
                                   "redactions made earlier. It hides each whole message.";
        EXPECT_EQ(model->redactionNotice(), notice) << "the messages did not change: the key did";
        ASSERT_FALSE(home.announcer.texts.empty());
        EXPECT_EQ(home.announcer.texts.back(), notice);
        EXPECT_EQ(model->redactions(),
                  setOf({Redaction{hidden[0].guid, std::nullopt}, Redaction{hidden[1].guid, std::nullopt}}))
            << "nothing that was hidden shows";
        EXPECT_EQ(home.settings.data(RedactionStore::anchorsKey), saved);
        model->select(other);
        home.settle();
        model->select(first);
        home.settle();
        EXPECT_EQ(home.settings.data(RedactionStore::anchorsKey), saved) << "opened again in that run";

        if (c.firstRunKept) {
            // The keyring gives the key again: the redactions are as made.
            home.redactionKeyKept = true;
            home.redactionKeyFill = 0;
            restartWithTheKeyInTheKeyring();
            fetchTheKey();
            EXPECT_EQ(model->redactions(), setOf({hidden[0], hidden[1]}));
            EXPECT_EQ(model->redactionNotice(), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace ostrel::test
