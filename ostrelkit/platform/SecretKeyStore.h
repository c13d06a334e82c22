#pragma once

// The interface of the store that keeps the redaction key between runs.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// The one place where the redaction key is kept between runs: an item of the desktop's
// secret store, identified by a fixed service and account. LibsecretKeyStore talks to the
// Secret Service; tests put a double in its place.
class SecretKeyStore {
public:
    enum class AddOutcome { added, alreadyExists, failed };

    struct AddResult {
        AddOutcome outcome = AddOutcome::failed;
        // Why the add did not happen: the store's own error code, EEXIST for an item that
        // already exists.
        int code = 0;
    };

    virtual ~SecretKeyStore() = default;

    // The item's bytes, or nothing when there is no item or it cannot be read.
    virtual std::optional<std::vector<uint8_t>> read() = 0;
    // Adds the item. An item that already exists is never replaced.
    virtual AddResult add(std::span<const uint8_t> secret) = 0;
};

}  // namespace ostrel
