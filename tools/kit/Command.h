#pragma once

// ostrel-kit subcommands. Each lives in its own Command*.cpp and registers itself with
// a static `Registration`, so adding one never touches the dispatcher.

#include <functional>
#include <optional>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::kit {

// Exit codes: 0 success, 1 an error of the operation, 2 bad usage; a command may use
// a code of its own for a verdict (schema 3, typedstream 4).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown to end a command with a given code after it wrote its own message.
struct ExitCode {
    int code;
};

struct Command {
    std::string name;
    std::string usage;    // the arguments, as shown by --help
    std::string summary;  // one line
    std::function<int(std::span<const std::string> args)> run;
};

std::vector<Command>& commands();

struct Registration {
    explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

// Small argument reader shared by the commands: positionals in order, "--name value"
// options and "--flag" switches, each option may repeat.
class Arguments {
public:
    Arguments(std::span<const std::string> args, std::vector<std::string> valueOptions,
              std::vector<std::string> flags = {});

    const std::vector<std::string>& positionals() const { return positionals_; }
    const std::string& positional(size_t index, std::string_view name) const;
    std::optional<std::string> option(std::string_view name) const;
    std::vector<std::string> options(std::string_view name) const;
    bool flag(std::string_view name) const;
    long long integer(std::string_view name, long long fallback) const;

private:
    std::vector<std::string> positionals_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> flags_;
};

}  // namespace ostrel::kit
