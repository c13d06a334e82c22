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
    // Whether the key `key` gave is kept for later processes; none: it always is. A key of
    // this process alone made no fingerprint stored before it, so a stored fingerprint that
    // does not match it says nothing of whether its message changed. Asked after `key`.
    std::function<bool()> isKept;

    bool atHand() const { return !isAtHand || isAtHand(); }
    bool kept() const { return !isKept || isKept(); }

    // The key of `secret`, which must outlive every copy of this value.
    static RedactionSecret of(KeychainSecret& secret);
    // The user's key in the desktop Secret Service (KeychainSecret::shared()).
    static RedactionSecret keychain();
};

}  // namespace ostrel
