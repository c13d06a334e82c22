#pragma once

// Where the redaction store gets its fingerprint key.

#include "ostrelkit/redaction/FingerprintKey.h"

#include <functional>

namespace ostrel {

class KeychainSecret;

// Where the redaction store gets its fingerprint key. `key` may be called from any thread;
// the first call may wait on the desktop's secret store (a helper process, an unlock
// prompt), so a thread that must never wait asks `atHand` first.
struct RedactionSecret {
    std::function<FingerprintKey()> key;
    // Whether `key` answers without asking the secret store; none: it always does.
    std::function<bool()> isAtHand;

    bool atHand() const { return !isAtHand || isAtHand(); }

    // The key of `secret`, which must outlive every copy of this value.
    static RedactionSecret of(KeychainSecret& secret);
    // The user's key in the desktop Secret Service (KeychainSecret::shared()).
    static RedactionSecret keychain();
};

}  // namespace ostrel
