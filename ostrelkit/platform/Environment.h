#pragma once

// What the kit reads of the process it runs in: its environment variables and the home
// folders the password database gives. The application hands the process's own
// environment to the code that needs it; tests hand over one of their making.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class Environment {
public:
    virtual ~Environment() = default;

    // The variable's value (possibly empty); nothing when it is not set.
    virtual std::optional<std::string> variable(std::string_view name) const = 0;
    // The home folder in the password database's entry of `user`, of the current user
    // when `user` is empty; nothing when there is no such entry or it names no folder.
    virtual std::optional<std::string> accountHome(std::string_view user) const = 0;

    // This process's own environment (ProcessEnvironment), for the program's entry.
    static const Environment& process();
};

}  // namespace ostrel
