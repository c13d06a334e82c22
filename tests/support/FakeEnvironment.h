#pragma once

// An environment of the test's own making: variables and password-database homes from maps,
// so that no test reads or changes the environment of the process.

#include "ostrelkit/platform/Environment.h"

#include <functional>
#include <map>
#include <string>

namespace ostrel::test {

class FakeEnvironment final : public Environment {
public:
    std::map<std::string, std::string, std::less<>> variables;
    // User name to home folder; the empty name is the current user.
    std::map<std::string, std::string, std::less<>> accountHomes;

    std::optional<std::string> variable(std::string_view name) const override { return find(variables, name); }
    std::optional<std::string> accountHome(std::string_view user) const override { return find(accountHomes, user); }

private:
    static std::optional<std::string> find(const std::map<std::string, std::string, std::less<>>& map,
                                           std::string_view key)
    {
        const auto found = map.find(key);
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }
};

}  // namespace ostrel::test
