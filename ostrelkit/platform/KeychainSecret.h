#pragma once

// The user's redaction key from the secret store, made once and cached for any thread.

#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/platform/SecretKeyStore.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace ostrel {

// The redaction key of this user: read from the secret store once per process, made and
// added there the first time, and cached so that any thread can ask for it. When the store
// cannot keep a new key the process uses it anyway; fingerprints made with it then cannot
// be matched after a restart.
class KeychainSecret {
public:
    static constexpr std::string_view service = "org.ostrel.Ostrel.redaction-key";
    static constexpr std::string_view account = "fingerprint";
    static constexpr std::string_view label = "Ostrel redaction key";

    explicit KeychainSecret(std::shared_ptr<SecretKeyStore> store);
    KeychainSecret(const KeychainSecret&) = delete;
    KeychainSecret& operator=(const KeychainSecret&) = delete;

    // The process-wide instance over the desktop Secret Service.
    static KeychainSecret& shared();

    // The key; the store is asked at most until a key is obtained, even when many threads
    // ask at once.
    FingerprintKey key();

private:
    std::optional<FingerprintKey> readKey();

    std::mutex mutex_;
    std::shared_ptr<SecretKeyStore> store_;
    std::optional<FingerprintKey> cached_;
};

}  // namespace ostrel
