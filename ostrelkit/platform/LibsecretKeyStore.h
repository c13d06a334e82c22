#pragma once

// The secret key store on the desktop Secret Service, through libsecret.

#include "ostrelkit/platform/SecretKeyStore.h"

#include <string>

namespace ostrel {

// The key item in the desktop Secret Service (GNOME Keyring, KWallet) through libsecret,
// as a generic item with the attributes "service" and "account". Without a session bus
// or a Secret Service every call fails at once with the error's code.
class LibsecretKeyStore final : public SecretKeyStore {
public:
    LibsecretKeyStore(std::string service, std::string account, std::string label);

    std::optional<std::vector<uint8_t>> read() override;
    AddResult add(std::span<const uint8_t> secret) override;

private:
    std::string service_;
    std::string account_;
    std::string label_;
};

}  // namespace ostrel
