#pragma once

// Where the Messages database lives and whether this process may read it.

#include "ostrelkit/platform/Environment.h"

#include <filesystem>
#include <string_view>

namespace ostrel {

// Where the Messages database lives and whether this process may read it.
struct MessagesAccess {
    MessagesAccess() = delete;

    enum class AccessProbe {
        ok,          // the file could be opened for reading
        denied,      // the file is there but could not be opened
        noDatabase,  // there is no file at the path, or nothing that could be one
    };

    // "~/Library/Messages/chat.db" under the home folder of this process's environment,
    // worked out once per process on first use.
    static const std::filesystem::path& chatDBURL();
    static std::filesystem::path chatDBURL(const std::filesystem::path& home);
    // $HOME, else the home folder of the user's password entry, else "/".
    static std::filesystem::path homeDirectory(const Environment& environment);

    // Opens the file for reading and closes it again at once; never reads it, never
    // retries, never throws.
    static AccessProbe probeChatDB();
    static AccessProbe probeChatDB(const std::filesystem::path& path);
    // The answer for an open(2) that failed with `error`.
    static AccessProbe probeForOpenError(int error);

    // "ok", "denied" or "noDatabase".
    static std::string_view name(AccessProbe probe);
};

}  // namespace ostrel
