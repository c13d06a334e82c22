#pragma once

// The single-instance socket's messages as plain bytes, for the `ostrel` executable that
// forwards a command line without the toolkit: the request {"argv": [...], "cwd": ...} (with
// "activationToken" and "startupId" when the desktop gave this process one) and
// the reply {"status": N, "stdout": ..., "stderr": ...}, each framed by a 4-byte big-endian
// length. The instance reads and writes the same messages with Qt's JSON classes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// What the instance answered: the exit status and what to print on each stream.
struct ForwardedReply {
    int status = 0;
    std::string out;
    std::string err;
    // The instance has decided to quit and carried nothing out: a new one is to serve.
    bool quitting = false;
    bool operator==(const ForwardedReply&) const = default;
};

struct InstanceWire {
    InstanceWire() = delete;

    // The largest message the instance sends or accepts.
    static constexpr uint32_t maxLength = 1024 * 1024;
    // The sentence the application prints for a request larger than that.
    static constexpr const char* tooLargeLine = "ostrel: the request is too large\n";

    // What the desktop gave this process to bring a window forward (XDG_ACTIVATION_TOKEN,
    // DESKTOP_STARTUP_ID), for the window the request shows; empty when it gave nothing.
    struct Activation {
        std::string token;
        std::string startupId;
    };

    // The request's JSON; nothing when an argument, the folder or the activation is not
    // UTF-8 (the application then sends it, with its own replacement of the bad bytes).
    static std::optional<std::string> request(const std::vector<std::string>& argv, const std::string& cwd,
                                              const Activation& activation = {});
    // The reply in `json`; nothing unless it is an object whose status is a whole number
    // from 0 to 255, whose stdout and stderr are strings and whose quitting, when there,
    // is true or false.
    static std::optional<ForwardedReply> reply(std::string_view json);

    static std::string frame(std::string_view payload);
    // The length announced by the first four bytes of `header`.
    static uint32_t length(std::string_view header);

    static bool isUtf8(std::string_view text);
};

}  // namespace ostrel
