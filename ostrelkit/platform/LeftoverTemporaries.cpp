#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace ostrel {
namespace {

bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

void LeftoverTemporaries::remove(const std::filesystem::path& folder, std::string_view prefix)
{
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int at = ::dirfd(listing);
    const time_t before = ::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(age).count();
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        struct stat status{};
        if (::fstatat(at, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            status.st_mtime < before)
            ::unlinkat(at, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace ostrel
