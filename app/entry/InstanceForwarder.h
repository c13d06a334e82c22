#pragma once

// The `ostrel` executable's own way to the running instance, with plain sockets and no
// toolkit: it sends the request only to a socket of this user's, in this user's private
// folder, served by a process of this user's, and waits for the reply.

#include "app/entry/InstanceWire.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ostrel {

struct InstanceForwarder {
    InstanceForwarder() = delete;

    enum class Result {
        answered,
        // Nothing listens at the socket, or it is not one to trust, or the request cannot
        // be written as JSON: nothing was sent.
        noInstance,
        // The instance took the connection and gave no reply in time (or went away).
        noAnswer,
        // The request is larger than the instance accepts: nothing was sent.
        tooLarge,
    };

    // The instance's socket under this XDG_RUNTIME_DIR value; nothing when it is unset or
    // not absolute (the socket is then under the temporary folder, which the application
    // finds).
    static std::optional<std::filesystem::path> socketIn(const char* runtimeDir);

    // Sends the request to the instance at `socket`; `reply` holds its answer when answered.
    // A socket not private to `uid` (PrivateSocket), or an instance not run by `uid`, gets
    // nothing.
    static Result send(const std::filesystem::path& socket, const std::vector<std::string>& argv, const std::string& cwd,
                       std::chrono::milliseconds timeout, uid_t uid, ForwardedReply& reply,
                       const InstanceWire::Activation& activation = {});
};

}  // namespace ostrel
