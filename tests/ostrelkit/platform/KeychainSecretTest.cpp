/*
 * Checks how a redaction key is obtained from a key store, cached for the process and shared
 * between threads. The first `key()` reads the store and, if no usable key is there, makes one and
 * tries to add it; later calls answer from memory. `hasKey` tells whether the process holds a key,
 * `keyIsKept` whether the store holds that same key. An in-memory store counts reads and adds, so
 * the tests can prove that nothing is asked twice.
 */
#include "ostrelkit/platform/KeychainSecret.h"
#include "ostrelkit/platform/Log.h"
#include "support/MemoryKeyStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace ostrel;

namespace {

// Copies the key into the vector type the store's items use, so the two can be compared directly.
std::vector<uint8_t> bytes(const FingerprintKey& key) { return {key.bytes().begin(), key.bytes().end()}; }

}  // namespace

TEST(KeychainSecret, AStoredKeyIsReadOnceAndCached)
{
    ostrel::test::MemoryKeyStore store;
    store.item = std::vector<uint8_t>(32, 7);
    KeychainSecret secret(store);
    EXPECT_FALSE(secret.hasKey()) << "nothing is asked before the first use";
    // Both queries report state only; the read count of 0 below shows that they do not fetch the
    // key themselves.
    EXPECT_FALSE(secret.keyIsKept());
    EXPECT_EQ(store.reads, 0);
    EXPECT_EQ(bytes(secret.key()), std::vector<uint8_t>(32, 7));
    EXPECT_TRUE(secret.hasKey());
    EXPECT_TRUE(secret.keyIsKept());
    store.item = std::vector<uint8_t>(32, 9);  // later changes are not seen in this process
    EXPECT_EQ(bytes(secret.key()), std::vector<uint8_t>(32, 7));
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(store.adds, 0);
}

TEST(KeychainSecret, AMissingKeyIsMadeAndAdded)
{
    ostrel::test::MemoryKeyStore store;
    KeychainSecret secret(store);
    Log::Capture capture;
    const FingerprintKey key = secret.key();
    EXPECT_EQ(store.item, bytes(key));
    EXPECT_EQ(secret.key(), key);
    EXPECT_TRUE(secret.keyIsKept());
    EXPECT_EQ(store.adds, 1);
    EXPECT_TRUE(capture.lines().empty());

    // A second process finds the same key.
    KeychainSecret later(store);
    // The new object has no cache, so an equal key with the add count still at 1 must have come
    // from the store.
    EXPECT_EQ(later.key(), key);
    EXPECT_EQ(store.adds, 1);
}

TEST(KeychainSecret, AKeyAddedMeanwhileByAnotherProcessWins)
{
    ostrel::test::MemoryKeyStore store;
    store.addedByOtherProcess = std::vector<uint8_t>(32, 3);
    KeychainSecret secret(store);
    // The other process's bytes are expected, not a key made here, so both processes end up with
    // the same one.
    EXPECT_EQ(bytes(secret.key()), std::vector<uint8_t>(32, 3));
    EXPECT_TRUE(secret.keyIsKept());
}

TEST(KeychainSecret, WhenTheKeyCannotBeKeptTheProcessUsesItsOwnAndLogs)
{
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> item;
        std::optional<int> addFailure;
        std::string logged;
    };
    // In the first case the 16-byte item blocks the add, which is logged as EEXIST; in the second
    // the store's own code 2 is logged.
    const Case cases[] = {
        // Someone's item of the wrong length is neither used nor replaced.
        {"wrong length", std::vector<uint8_t>(16, 1), std::nullopt,
         "redaction key not saved in the Keychain: " + std::to_string(EEXIST)},
        {"no secret service", std::nullopt, 2, "redaction key not saved in the Keychain: 2"},
    };
    for (const Case& c : cases) {
        ostrel::test::MemoryKeyStore store;
        store.item = c.item;
        store.addFailure = c.addFailure;
        KeychainSecret secret(store);
        Log::Capture capture;
        const FingerprintKey key = secret.key();
        // The failed add is not repeated: after two calls there is still one add and one log line.
        EXPECT_EQ(secret.key(), key) << c.name;
        EXPECT_TRUE(secret.hasKey()) << c.name << ": the process's own key is at hand from now on";
        EXPECT_FALSE(secret.keyIsKept()) << c.name << ": no later process has it";
        EXPECT_EQ(store.adds, 1) << c.name;
        EXPECT_EQ(store.item, c.item) << c.name;
        EXPECT_EQ(capture.lines(), (std::vector<Log::Line>{{Log::Level::error, "redaction", c.logged}})) << c.name;
    }
}

TEST(KeychainSecret, ThreadsAskingTogetherGetOneKeyFromOneRead)
{
    ostrel::test::MemoryKeyStore store;
    KeychainSecret secret(store);
    std::vector<std::optional<FingerprintKey>> keys(8);
    {
        // Leaving this block joins the threads, so all eight slots are filled before they are
        // compared. Each thread writes only its own slot, and `keys` is never resized meanwhile.
        std::vector<std::jthread> threads;
        for (auto& key : keys)
            threads.emplace_back([&] { key = secret.key(); });
    }
    for (const auto& key : keys)
        EXPECT_EQ(key, keys.front());
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(store.adds, 1);
}
