#pragma once

// Where the redaction store gets its fingerprint key.

#include "ostrelkit/redaction/FingerprintKey.h"

#include <functional>

namespace ostrel {

class KeychainSecret;

// Where the redaction store gets its fingerprint key. `key` may be called from any thread.
struct RedactionSecret {
    std::function<FingerprintKey()> key;

    // The key of `secret`, which must outlive every copy of this value.
    static RedactionSecret of(KeychainSecret& secret);
    // The user's key in the desktop Secret Service (KeychainSecret::shared()).
    static RedactionSecret keychain();
};

}  // namespace ostrel
