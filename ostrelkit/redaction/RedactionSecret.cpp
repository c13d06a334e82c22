#include "ostrelkit/redaction/RedactionSecret.h"

#include "ostrelkit/platform/KeychainSecret.h"

namespace ostrel {

RedactionSecret RedactionSecret::keychain()
{
    return RedactionSecret{[] { return KeychainSecret::shared().key(); }};
}

}  // namespace ostrel
