#pragma once

// The later `ostrel`'s end of the single-instance socket: hands its arguments to the
// running instance and waits for the reply.

#include "app/platform/linux/InstanceMessage.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace ostrel {

class InstanceClient {
public:
    // The running instance's reply; nothing when no instance answers at `socket` in time.
    // `reached`, when given, says whether an instance took the connection at all.
    static std::optional<InstanceReply> send(const std::filesystem::path& socket, const InstanceRequest& request,
                                             std::chrono::milliseconds timeout, bool* reached = nullptr);
};

}  // namespace ostrel
