#pragma once

// The command line's actions: what `ostrel conversations`, `copy`, `open`, `quick-copy` and
// `--help` ask for, read from the arguments after the program name, and the help text.

#include "ostrelkit/fit/DatePreset.h"

#include <QStringList>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct IntentCommandLine {
    struct Help {
        bool operator==(const Help&) const = default;
    };
    // `conversations [TEXT]`: the suggestions without a text, else its name and handle matches.
    struct Find {
        std::optional<std::string> text;
        bool operator==(const Find&) const = default;
    };
    // `conversations --id ID...`
    struct Lookup {
        std::vector<std::string> ids;
        bool operator==(const Lookup&) const = default;
    };
    struct Copy {
        std::string id;
        DatePreset preset = DatePreset::all;
        std::optional<std::string> targetID;
        bool operator==(const Copy&) const = default;
    };
    struct Open {
        std::string id;
        bool operator==(const Open&) const = default;
    };
    // `quick-copy`: what the Quick Copy key does (the panel over whatever has the keyboard,
    // or away when it shows), for desktops that bind a key to a command instead.
    struct QuickCopy {
        bool operator==(const QuickCopy&) const = default;
    };
    // Arguments that follow no form above; `message` says which and why.
    struct Usage {
        std::string message;
        bool operator==(const Usage&) const = default;
    };
    using Command = std::variant<Help, Find, Lookup, Copy, Open, QuickCopy, Usage>;

    static constexpr int exitDone = 0;
    static constexpr int exitFailed = 1;
    static constexpr int exitUsage = 2;

    // Whether the first argument names one of these actions (or asks for help).
    static bool isAction(const QStringList& arguments);
    static Command parse(const QStringList& arguments);

    static std::string helpText();
    // The lines written for a usage error.
    static std::string usageText(const Usage& usage);
};

}  // namespace ostrel
