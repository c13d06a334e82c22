#include "app/documents/TranscriptFile.h"

#include "app/documents/DragFolderError.h"
#include "ostrelkit/base/Uuid.h"
#include "ostrelkit/platform/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

constexpr mode_t privateFolder = 0700;
constexpr mode_t privateFile = 0600;
// The file is written under this name and renamed into place once it is whole.
constexpr const char* partialName = ".partial";

[[noreturn]] void fail(const std::string& what, int error)
{
    throw DragFolderError(what + ": " + std::strerror(error) + ".");
}

int openFolderAt(int parent, const char* name)
{
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder `name` in `parent`, made when missing, opened without following a link and
// accepted only as this user's own folder that nobody else may enter; its descriptor, which
// the caller owns.
int privateFolderAt(int parent, const std::string& name, const std::filesystem::path& shown)
{
    if (::mkdirat(parent, name.c_str(), privateFolder) != 0 && errno != EEXIST)
        fail("Could not make " + shown.string(), errno);
    FileDescriptor folder(openFolderAt(parent, name.c_str()));
    if (folder.fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw DragFolderError(shown.string() + " is not a folder of Ostrel's; it is left alone.");
        fail("Could not open " + shown.string(), errno);
    }
    struct stat status {};
    if (::fstat(folder.fd, &status) != 0)
        fail("Could not inspect " + shown.string(), errno);
    if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != privateFolder)
        throw DragFolderError(shown.string() + " is not a private folder of this user's; it is left alone.");
    const int opened = folder.fd;
    folder.fd = -1;
    return opened;
}

void writeAll(int fd, const std::string& text, const std::filesystem::path& shown)
{
    if (const int error = FileDescriptor::writeAll(fd, text); error != 0)
        fail("Could not write " + shown.string(), error);
}

// Removes `name` in `parent` with everything under it, never following a link; errors are
// ignored, as a removal that fails leaves nothing worse than a stale file.
void removeTree(int parent, const char* name)
{
    if (::unlinkat(parent, name, 0) == 0)
        return;
    FileDescriptor folder(openFolderAt(parent, name));
    if (folder.fd < 0)
        return;
    const int listing = ::dup(folder.fd);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    ::closedir(entries);
    for (const std::string& entryName : names)
        removeTree(folder.fd, entryName.c_str());
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The folder that holds the drag folder is the system's or the session's: a link there is
// theirs to make, so it is followed.
int openParent(const std::filesystem::path& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder that holds the drag folder, and the drag folder's name in it.
std::pair<std::filesystem::path, std::string> placeOf(const Environment& environment)
{
    const std::optional<std::string> runtime = environment.variable("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty())
        return {*runtime, std::string(TranscriptFile::folderName)};
    // The shared temporary folder is everyone's: the user's id keeps the name ours, and the
    // owner and mode checks keep another user's folder of that name from being used.
    const std::optional<std::string> temporary = environment.variable("TMPDIR");
    return {temporary && !temporary->empty() ? *temporary : "/tmp",
            std::string(TranscriptFile::folderName) + " " + std::to_string(::geteuid())};
}

}  // namespace

std::filesystem::path TranscriptFile::folder(const Environment& environment)
{
    const auto [parent, dragName] = placeOf(environment);
    return parent / dragName;
}

std::filesystem::path TranscriptFile::write(Scheduler& scheduler, Scheduler::Duration delay,
                                            const Environment& environment) const
{
    const auto [parentPath, dragName] = placeOf(environment);
    const FileDescriptor parent(openParent(parentPath));
    if (parent.fd < 0)
        fail("Could not open " + parentPath.string(), errno);
    const std::filesystem::path dragFolder = parentPath / dragName;
    const FileDescriptor drag(privateFolderAt(parent.fd, dragName, dragFolder));

    const std::string subfolderName = Uuid::random().text();
    const std::filesystem::path subfolderPath = dragFolder / subfolderName;
    if (::mkdirat(drag.fd, subfolderName.c_str(), privateFolder) != 0)
        fail("Could not make " + subfolderPath.string(), errno);
    // From here on the subfolder goes when its time is up, whether the write succeeds or not.
    scheduler.schedule(delay, [dragFolder, subfolderName] {
        const FileDescriptor folder(openFolderAt(AT_FDCWD, dragFolder.c_str()));
        if (folder.fd >= 0)
            removeTree(folder.fd, subfolderName.c_str());
    });
    const FileDescriptor subfolder(openFolderAt(drag.fd, subfolderName.c_str()));
    if (subfolder.fd < 0)
        fail("Could not open " + subfolderPath.string(), errno);

    const std::filesystem::path target = subfolderPath / name;
    {
        const FileDescriptor file(
            ::openat(subfolder.fd, partialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFile));
        if (file.fd < 0)
            fail("Could not write " + target.string(), errno);
        // The process's umask may only have narrowed the mode; this makes it exact.
        if (::fchmod(file.fd, privateFile) != 0)
            fail("Could not write " + target.string(), errno);
        writeAll(file.fd, text, target);
        if (::fsync(file.fd) != 0)
            fail("Could not write " + target.string(), errno);
    }
    if (::renameat(subfolder.fd, partialName, subfolder.fd, name.c_str()) != 0)
        fail("Could not write " + target.string(), errno);
    return target;
}

void TranscriptFile::removeAll(const Environment& environment)
{
    const auto [parentPath, dragName] = placeOf(environment);
    const FileDescriptor parent(openParent(parentPath));
    if (parent.fd >= 0)
        removeTree(parent.fd, dragName.c_str());
}

}  // namespace ostrel
