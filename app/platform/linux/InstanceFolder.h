#pragma once

// The user-only folder that holds the running instance's socket and lock:
// $XDG_RUNTIME_DIR/org.ostrel.Ostrel, else a folder of this user's under the temporary
// directory. A folder that is a link, belongs to someone else or is open to others is
// refused; a missing one is made with mode 0700.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace ostrel {

// Why the folder was refused, as the sentence the user reads.
class InstanceFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InstanceFolder {
public:
    // The folder for these environment values (nothing: unset).
    static std::filesystem::path locate(const std::optional<std::string>& runtimeDir, const std::filesystem::path& tempDir,
                                        unsigned uid);
    // Makes the folder when missing and checks it; throws InstanceFolderError when it is
    // not this user's private folder.
    static void prepare(const std::filesystem::path& folder, unsigned uid);

    // The folder of this process, prepared.
    static std::filesystem::path ofProcess();

    static constexpr const char* socketName = "instance";
    static constexpr const char* lockName = "instance.lock";
};

}  // namespace ostrel
