/*
 * Wraps a KeychainSecret in the three callbacks of a RedactionSecret, which hold a reference and
 * query that object anew on each call.
 */
#include "ostrelkit/redaction/RedactionSecret.h"

#include "ostrelkit/platform/KeychainSecret.h"

namespace ostrel {

RedactionSecret RedactionSecret::of(KeychainSecret& secret)
{
    return RedactionSecret{[&secret] { return secret.key(); }, [&secret] { return secret.hasKey(); },
                           [&secret] { return secret.keyIsKept(); }};
}

RedactionSecret RedactionSecret::keychain() { return of(KeychainSecret::shared()); }

}  // namespace ostrel
