#pragma once

// What the `ostrel` executable does with its command line before it loads the application:
// when an instance runs, the actions (`copy`, `open`, `conversations`, `quick-copy`, `--help`) and a
// plain second start are handed to it and its answer is printed; everything else, and
// anything the instance did not take, is left to the application.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ostrel {

struct EntryForwarding {
    EntryForwarding() = delete;

    // How long an action may run in the instance (waits for the list and the copy included).
    static constexpr std::chrono::minutes actionWait{10};
    // How long a second start waits for the instance to take over.
    static constexpr std::chrono::seconds handOverWait{5};

    struct Environment {
        const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR, nothing when unset
        std::string cwd;
        uid_t uid = 0;
        // What the desktop gave this process to bring a window forward, passed to the
        // instance for the window it shows.
        std::string activationToken;  // XDG_ACTIVATION_TOKEN
        std::string startupId;        // DESKTOP_STARTUP_ID

        static Environment ofProcess();
    };

    // The exit status when the instance answered (`out` and `err` then hold what to print);
    // nothing when the application has to run.
    static std::optional<int> run(const std::vector<std::string>& arguments, const Environment& environment,
                                  std::string& out, std::string& err);

    static bool isAction(const std::vector<std::string>& arguments);
};

}  // namespace ostrel
