#pragma once

// The command line's side of an action (`ostrel copy …`, `open`, `conversations`,
// `--help`): help and usage errors are answered here; every action goes to the running
// instance, which is started in the background when none runs, and its answer is printed.

#include "app/platform/linux/InstanceMessage.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace ostrel {

struct CommandLineClient {
    CommandLineClient() = delete;

    // How long an instance started for an action may take to answer its socket.
    static constexpr std::chrono::seconds startWait{30};
    static constexpr std::chrono::milliseconds retryPause{100};
    // How long an action may run in the instance (waits for the list and the copy included).
    static constexpr std::chrono::minutes actionWait{10};
    static constexpr const char* backgroundOption = "--background";

    struct Services {
        // Hands the request to the instance at the socket; `reached`: whether one listens.
        std::function<std::optional<InstanceReply>(const InstanceRequest&, std::chrono::milliseconds, bool* reached)> send;
        // Starts `ostrel --background`; false when it could not be started.
        std::function<bool()> startInstance;
        std::function<void(std::chrono::milliseconds)> pause;
        std::function<std::chrono::steady_clock::time_point()> now;
    };
    // The real ones, for the socket at `socket`.
    static Services services(const std::filesystem::path& socket);

    // The exit status; what the action prints goes to `out` and `err`.
    static int run(const InstanceRequest& request, const Services& services, std::string& out, std::string& err);

    // Starts this executable again with --background, detached: its own session, no
    // terminal, standard streams on /dev/null.
    static bool startBackgroundInstance();
};

}  // namespace ostrel
