/*
 * Holds the command registry and splits a command's words into option values, switches and
 * positionals. The constructor sorts each word by the option names it is given and throws
 * `UsageError` for an unknown option; the accessors then look up what it stored.
 */
#include "tools/kit/Command.h"

#include <algorithm>
#include <charconv>

namespace ostrel::kit {

// The local static is built on the first call, so `Registration` objects in other source files can
// add to it during static initialization, whatever order that runs in.
std::vector<Command>& commands()
{
    static std::vector<Command> all;
    return all;
}

Arguments::Arguments(std::span<const std::string> args, std::vector<std::string> valueOptions,
                     std::vector<std::string> flags)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A bare "--" or a single-dash word such as "-x" falls through to the positionals.
        if (arg.size() > 2 && arg.starts_with("--")) {
            const std::string name = arg.substr(2);
            if (std::find(valueOptions.begin(), valueOptions.end(), name) != valueOptions.end()) {
                if (i + 1 >= args.size())
                    throw UsageError("--" + name + " needs a value");
                // Consumes the next word as it is, even one starting with "--".
                values_.emplace_back(name, args[++i]);
            } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                flags_.push_back(name);
            } else {
                throw UsageError("unknown option " + arg);
            }
        } else {
            positionals_.push_back(arg);
        }
    }
}

const std::string& Arguments::positional(size_t index, std::string_view name) const
{
    if (index >= positionals_.size())
        throw UsageError("missing " + std::string(name));
    return positionals_[index];
}

std::optional<std::string> Arguments::option(std::string_view name) const
{
    // When an option repeats, the last value wins.
    std::optional<std::string> last;
    for (const auto& [key, value] : values_)
        if (key == name)
            last = value;
    return last;
}

std::vector<std::string> Arguments::options(std::string_view name) const
{
    std::vector<std::string> all;
    for (const auto& [key, value] : values_)
        if (key == name)
            all.push_back(value);
    return all;
}

bool Arguments::flag(std::string_view name) const
{
    return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

long long Arguments::integer(std::string_view name, long long fallback) const
{
    const auto text = option(name);
    if (!text)
        return fallback;
    // The check of `end` rejects trailing text: "12x" parses as 12 but stops before the x. A
    // number too large for long long sets `error`.
    long long value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        throw UsageError("--" + std::string(name) + " takes a whole number");
    return value;
}

}  // namespace ostrel::kit
