#pragma once

// The environment of this process: getenv(3) and the system's password database.

#include "ostrelkit/platform/Environment.h"

namespace ostrel {

class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> variable(std::string_view name) const override;
    std::optional<std::string> accountHome(std::string_view user) const override;
};

}  // namespace ostrel
