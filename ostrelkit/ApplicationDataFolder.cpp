/*
 * Looks for the application's data folder in the environment first and the user database last,
 * building only the path and creating nothing on disk.
 */
#include "ostrelkit/ApplicationDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ostrel {

std::optional<std::filesystem::path> applicationDataFolder()
{
    static constexpr const char* bundleIdentifier = "org.ostrel.Ostrel";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / bundleIdentifier;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share" / bundleIdentifier;
    // Holds the strings the entry points to, so it must live until the path is built.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return std::filesystem::path(found->pw_dir) / ".local/share" / bundleIdentifier;
    return std::nullopt;
}

}  // namespace ostrel
