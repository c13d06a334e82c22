/*
 * Cleans up temporary files and folders whose names are a given prefix plus a six-character random
 * ending. Files go by type and age, folders by owner, permissions and contents. Both paths work
 * relative to an open directory descriptor, so renaming the parent folder midway does not redirect
 * them.
 */
#include "ostrelkit/platform/LeftoverTemporaries.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace ostrel {
namespace {

bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    // The exact length comes first: a prefix of 4 characters needs a name of 10, so longer names
    // with the same start are left alone.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The names in the folder open as `fd` (the descriptor stays the caller's); "." and ".." left out.
std::vector<std::string> leftoverNamesIn(int fd)
{
    std::vector<std::string> names;
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open.
    const int listingFd = ::dup(fd);
    if (listingFd < 0)
        return names;
    DIR* const listing = ::fdopendir(listingFd);
    if (listing == nullptr) {
        ::close(listingFd);
        return names;
    }
    // fdopendir reads from the descriptor's own position, which a dup shares.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        // Copied at once, because a later readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

}  // namespace

void LeftoverTemporaries::removeFolders(const std::filesystem::path& folder, std::string_view prefix,
                                        std::span<const std::string_view> madeFiles)
{
    const FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0)
        return;
    for (const std::string& name : leftoverNamesIn(parent.fd)) {
        if (!isTemporaryName(name, prefix))
            continue;
        struct stat found{};
        // Without following links, a symbolic link is seen as a link and fails the directory test.
        if (::fstatat(parent.fd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(found.st_mode) ||
            found.st_uid != ::geteuid())
            continue;
        const FileDescriptor inner(::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened{};
        // The folder that was looked at, not one put in its place since; closed to others, so
        // that nobody else can put anything in it between the look below and the removal.
        if (inner.fd < 0 || ::fstat(inner.fd, &opened) != 0 || opened.st_dev != found.st_dev ||
            opened.st_ino != found.st_ino || opened.st_uid != ::geteuid() || (opened.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            continue;
        const std::vector<std::string> entries = leftoverNamesIn(inner.fd);
        // Every entry is checked before the first one is deleted, so a folder with a single
        // unexpected entry loses nothing.
        const bool onlyMadeFiles = std::all_of(entries.begin(), entries.end(), [&](const std::string& entry) {
            struct stat status{};
            return std::find(madeFiles.begin(), madeFiles.end(), entry) != madeFiles.end() &&
                   ::fstatat(inner.fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
        });
        if (!onlyMadeFiles)
            continue;
        // An empty list gets here too, whether the folder was empty or could not be listed. That
        // is harmless, since the final call removes a folder only when nothing is left in it.
        for (const std::string& entry : entries)
            ::unlinkat(inner.fd, entry.c_str(), 0);
        ::unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR);
    }
}

void LeftoverTemporaries::remove(const std::filesystem::path& folder, std::string_view prefix)
{
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int at = ::dirfd(listing);
    // With an age of 5 minutes this is 300 seconds before now; a file changed exactly then stays,
    // because the comparison below is strict.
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
