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
    if (auto stored = readKey()) {
        cached_ = *stored;
        return *cached_;
    }
    const FingerprintKey made = FingerprintKey::random();
    const auto result = store_.add(made.bytes());
    if (result.outcome == SecretKeyStore::AddOutcome::added) {
        cached_ = made;
        return made;
    }
    // Another process may have added the key between the read and the add.
    if (result.outcome == SecretKeyStore::AddOutcome::alreadyExists)
        if (auto stored = readKey()) {
            cached_ = *stored;
            return *cached_;
        }
    Log("redaction").error("redaction key not saved in the Keychain: " + std::to_string(result.code));
    cached_ = made;
    return made;
}

}  // namespace ostrel
