#pragma once

// The error for a Messages database that cannot be read at all.

#include "ostrelkit/messagesdb/MessagesAccess.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ostrel {

// The Messages database could not be read at all: there is no file, or the file may not
// be opened. `probe()` tells which; `what()` says it in a sentence naming the file.
class MessagesAccessError : public std::runtime_error {
public:
    MessagesAccessError(MessagesAccess::AccessProbe probe, const std::filesystem::path& path);

    MessagesAccess::AccessProbe probe() const noexcept { return probe_; }

    static std::string describe(MessagesAccess::AccessProbe probe, const std::filesystem::path& path);

private:
    MessagesAccess::AccessProbe probe_;
};

}  // namespace ostrel
