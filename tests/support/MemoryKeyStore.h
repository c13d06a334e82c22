#pragma once

// A secret key store in memory that counts how it is asked and can be told to fail.

#include "ostrelkit/platform/SecretKeyStore.h"

#include <cerrno>
#include <optional>
#include <vector>

namespace ostrel::test {

class MemoryKeyStore final : public SecretKeyStore {
public:
    std::optional<std::vector<uint8_t>> item;
    std::optional<std::vector<uint8_t>> addedByOtherProcess;  // appears when an add is tried
    std::optional<int> addFailure;
    int reads = 0;
    int adds = 0;

    std::optional<std::vector<uint8_t>> read() override
    {
        ++reads;
        return item;
    }

    AddResult add(std::span<const uint8_t> secret) override
    {
        ++adds;
        if (addedByOtherProcess)
            item = addedByOtherProcess;
        if (item)
            return {AddOutcome::alreadyExists, EEXIST};
        if (addFailure)
            return {AddOutcome::failed, *addFailure};
        item.emplace(secret.begin(), secret.end());
        return {AddOutcome::added, 0};
    }
};

}  // namespace ostrel::test
