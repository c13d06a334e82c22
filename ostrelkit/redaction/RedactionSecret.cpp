#include "ostrelkit/RedactionSecret.h"

#include "ostrelkit/KeychainSecret.h"

namespace ostrel {

RedactionSecret RedactionSecret::keychain()
{
    return RedactionSecret{[] { return KeychainSecret::shared().key(); }};
}

}  // namespace ostrel
