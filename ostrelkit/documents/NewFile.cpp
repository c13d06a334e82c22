#include "ostrelkit/documents/NewFile.h"

#include "ostrelkit/platform/FileDescriptor.h"
#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace ostrel {
namespace {

constexpr std::string_view temporaryPrefix = ".ostrel-export-";

// The hidden files that a killed export left in `folder`, removed once per folder and
// process: Export All writes thousands of files into one folder, and only a process that
// died leaves one behind.
void removeLeftoversOnce(const std::filesystem::path& folder)
{
    static std::mutex mutex;
    static std::set<std::filesystem::path> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second)
            return;
    }
    LeftoverTemporaries::remove(folder, temporaryPrefix);
}

}  // namespace

NewFile::Result NewFile::write(const std::filesystem::path& folder, const std::string& name, std::string_view bytes)
{
    const std::filesystem::path target = folder / name;
    removeLeftoversOnce(folder);
    std::string temporary = (folder / (std::string(temporaryPrefix) + "XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {Outcome::failed, errno};
    int error = FileDescriptor::writeAll(fd, bytes);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    bool moved = false;
    if (error == 0) {
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            moved = true;
        } else {
            error = errno;
            // A file system without the no-replace rename: a hard link never replaces either.
            if ((error == EINVAL || error == ENOSYS) && link(temporary.c_str(), target.c_str()) == 0)
                error = 0;
            else if (error == EINVAL || error == ENOSYS)
                error = errno;
        }
    }
    if (!moved)
        unlink(temporary.c_str());
    if (error == EEXIST)
        return {Outcome::nameTaken, error};
    if (error != 0)
        return {Outcome::failed, error};
    return {Outcome::written, 0};
}

}  // namespace ostrel
