#pragma once

// The redaction key of this user, kept in the secret store.

#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/platform/SecretKeyStore.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>

namespace ostrel {

// The redaction key of this user: read from the secret store once per process, made and
// added there the first time, and cached so that any thread can ask for it. When the store
// cannot keep a new key, or gives none back (no Secret Service, a locked or failing one), the
// process uses a key of its own anyway; fingerprints made with it then cannot be matched
// after a restart, and fingerprints made before cannot be checked with it.
class KeychainSecret {
public:
    static constexpr std::string_view service = "org.ostrel.Ostrel.redaction-key";
    static constexpr std::string_view account = "fingerprint";
    static constexpr std::string_view label = "Ostrel redaction key";

    // `store` must outlive the secret.
    explicit KeychainSecret(SecretKeyStore& store);
    KeychainSecret(const KeychainSecret&) = delete;
    KeychainSecret& operator=(const KeychainSecret&) = delete;

    // The process-wide instance over the desktop Secret Service (LibsecretKeyStore).
    static KeychainSecret& shared();

    // The key; the store is asked at most until a key is obtained, even when many threads
    // ask at once.
    FingerprintKey key();
    // Whether the key has been obtained, so that `key` answers at once. Never waits.
    bool hasKey() const { return obtained_.load(std::memory_order_acquire); }
    // Whether the key obtained is the store's (read from it or added to it), not one of this
    // process alone. False until the key is obtained. Never waits.
    bool keyIsKept() const { return kept_.load(std::memory_order_acquire); }

private:
    FingerprintKey keep(FingerprintKey key, bool kept = true);

    std::optional<FingerprintKey> readKey();

    std::mutex mutex_;
    SecretKeyStore& store_;
    std::optional<FingerprintKey> cached_;
    std::atomic<bool> kept_{false};
    std::atomic<bool> obtained_{false};
};

}  // namespace ostrel
