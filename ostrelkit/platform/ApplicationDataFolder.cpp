#include "ostrelkit/platform/ApplicationDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ostrel {

std::optional<std::string> homeFolder(const char* user)
{
    if (!user) {
        if (const char* home = std::getenv("HOME"); home && *home)
            return std::string(home);
    }
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int error = user ? getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found)
                           : getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || !found || !found->pw_dir || !*found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::filesystem::path> applicationDataFolder()
{
    static constexpr const char* bundleIdentifier = "org.ostrel.Ostrel";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / bundleIdentifier;
    if (const auto home = homeFolder())
        return std::filesystem::path(*home) / ".local/share" / bundleIdentifier;
    return std::nullopt;
}

}  // namespace ostrel
