#include "ostrelkit/platform/KeychainSecret.h"

#include "ostrelkit/platform/LibsecretKeyStore.h"
#include "ostrelkit/platform/Log.h"

#include <string>

namespace ostrel {

KeychainSecret::KeychainSecret(SecretKeyStore& store) : store_(store) {}

KeychainSecret& KeychainSecret::shared()
{
    static LibsecretKeyStore store{std::string(service), std::string(account), std::string(label)};
    static KeychainSecret instance(store);
    return instance;
}

std::optional<FingerprintKey> KeychainSecret::readKey()
{
    const auto bytes = store_.read();
    if (!bytes)
        return std::nullopt;
    return FingerprintKey::fromBytes(*bytes);
}

FingerprintKey KeychainSecret::key()
{
    // Held for the whole call, store access included, so that the item is read or made
    // only once however many threads ask together.
    std::lock_guard lock(mutex_);
    if (cached_)
        return *cached_;
    if (auto stored = readKey())
        return keep(*stored);
    const FingerprintKey made = FingerprintKey::random();
    const auto result = store_.add(made.bytes());
    if (result.outcome == SecretKeyStore::AddOutcome::added)
        return keep(made);
    // Another process may have added the key between the read and the add.
    if (result.outcome == SecretKeyStore::AddOutcome::alreadyExists)
        if (auto stored = readKey())
            return keep(*stored);
    Log("redaction").error("redaction key not saved in the Keychain: " + std::to_string(result.code));
    return keep(made, false);
}

FingerprintKey KeychainSecret::keep(FingerprintKey key, bool kept)
{
    cached_ = key;
    kept_.store(kept, std::memory_order_release);
    obtained_.store(true, std::memory_order_release);
    return key;
}

}  // namespace ostrel
