#pragma once

// The later `ostrel`'s end of the single-instance socket: hands its arguments to the
// running instance and waits for the reply.

#include "app/platform/linux/InstanceMessage.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

namespace ostrel {

class InstanceClient {
public:
    // The running instance's reply; nothing when no instance answers at `socket` in time.
    // `reached`, when given, says whether an instance took the connection at all. A socket
    // that is not private to `uid`, or whose process does not run as `uid`, is not written
    // to and counts as not reached.
    static std::optional<InstanceReply> send(const std::filesystem::path& socket, const InstanceRequest& request,
                                             std::chrono::milliseconds timeout, bool* reached = nullptr,
                                             uid_t uid = ::geteuid());
};

}  // namespace ostrel
