// The redaction key in a real Secret Service, and with none to be reached. These tests
// need a prepared session: tests/scripts/secret-service-test runs them.

#include "ostrelkit/platform/KeychainSecret.h"
#include "ostrelkit/platform/LibsecretKeyStore.h"
#include "ostrelkit/platform/Log.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace ostrel;

namespace {

// Builds a new store on each call, so a read through it shows what the service holds and not what
// an earlier store object remembers.
LibsecretKeyStore keyStore(std::string account = std::string(KeychainSecret::account))
{
    return LibsecretKeyStore(std::string(KeychainSecret::service), std::move(account),
                             std::string(KeychainSecret::label));
}

std::vector<uint8_t> bytes(const FingerprintKey& key) { return {key.bytes().begin(), key.bytes().end()}; }

}  // namespace

TEST(SecretServicePresent, TheKeyIsAddedOnceAndFoundByTheNextProcess)
{
    // A key left from an earlier run would be found instead of added, so the test stops here if
    // there is one.
    ASSERT_FALSE(keyStore().read()) << "the test keyring must start empty";
    Log::Capture capture;
    LibsecretKeyStore store = keyStore();
    const FingerprintKey key = KeychainSecret(store).key();
    EXPECT_EQ(keyStore().read(), bytes(key));
    // A second store with its own KeychainSecret plays the next process: it must find the saved
    // key and not make another.
    LibsecretKeyStore nextProcess = keyStore();
    EXPECT_EQ(KeychainSecret(nextProcess).key(), key);
    // Adding does not overwrite: the 32 bytes of 1 are refused and the first key stays.
    EXPECT_EQ(keyStore().add(std::vector<uint8_t>(32, 1)).outcome, SecretKeyStore::AddOutcome::alreadyExists);
    EXPECT_EQ(keyStore().read(), bytes(key));
    EXPECT_TRUE(capture.lines().empty());
}

TEST(SecretServicePresent, AnItemOfAnotherLengthIsLeftAsItIs)
{
    const std::vector<uint8_t> shortItem(16, 5);
    ASSERT_EQ(keyStore("short").add(shortItem).outcome, SecretKeyStore::AddOutcome::added);
    Log::Capture capture;
    LibsecretKeyStore store = keyStore("short");
    KeychainSecret secret(store);
    const FingerprintKey key = secret.key();
    // The 16-byte item cannot serve as the key, and it blocks saving a new one, hence EEXIST in
    // the log. The key then lives in this KeychainSecret, and the two calls log a single line.
    EXPECT_EQ(secret.key(), key);
    EXPECT_EQ(keyStore("short").read(), shortItem);
    EXPECT_EQ(capture.lines(), (std::vector<Log::Line>{{Log::Level::error, "redaction",
                                                        "redaction key not saved in the Keychain: " +
                                                            std::to_string(EEXIST)}}));
}

TEST(SecretServiceAbsent, EveryCallFailsAndTheProcessKeepsItsOwnKey)
{
    EXPECT_FALSE(keyStore().read());
    const auto added = keyStore().add(std::vector<uint8_t>(32, 1));
    EXPECT_EQ(added.outcome, SecretKeyStore::AddOutcome::failed);

    Log::Capture capture;
    LibsecretKeyStore store = keyStore();
    KeychainSecret secret(store);
    const FingerprintKey key = secret.key();
    EXPECT_EQ(secret.key(), key);
    // The logged number must equal the code of the direct add above, so both failures have to
    // report the same error.
    EXPECT_EQ(capture.lines(), (std::vector<Log::Line>{{Log::Level::error, "redaction",
                                                        "redaction key not saved in the Keychain: " +
                                                            std::to_string(added.code)}}));
}
