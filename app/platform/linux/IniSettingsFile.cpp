#include "app/platform/linux/IniSettings.h"

#include "ostrelkit/platform/FileDescriptor.h"
#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>

namespace ostrel {
namespace {

// Our scratch files beside the settings: a name no user file has, and one that
// LeftoverTemporaries recognises once a killed write left it behind.
std::string scratchPrefix(const std::filesystem::path& target)
{
    return target.filename().string() + ".writing-";
}

// Moves `from` to `to` unless something already has that name; 0 or the errno.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link cannot replace an existing name either
    // (it takes no folder).
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

// Writes all of `bytes` to a new file beside `target`, flushes it to the disk and renames
// it over `target`; the folder is flushed too, so that the rename survives a crash. 0 or
// the errno.
int replace(const std::filesystem::path& target, const std::string& bytes)
{
    const std::filesystem::path folder = target.parent_path();
    const std::string prefix = scratchPrefix(target);
    LeftoverTemporaries::remove(folder, prefix);
    std::string scratch = (folder / (prefix + "XXXXXX")).string();
    const FileDescriptor file{::mkostemp(scratch.data(), O_CLOEXEC)};
    if (file.fd < 0)
        return errno;
    int error = FileDescriptor::writeAll(file.fd, bytes);
    if (error == 0 && ::fsync(file.fd) != 0)
        error = errno;
    if (error == 0 && ::rename(scratch.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(scratch.c_str());
        return error;
    }
    const FileDescriptor directory{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (directory.fd >= 0)
        ::fsync(directory.fd);
    return 0;
}

std::string reason(int error)
{
    return std::generic_category().message(error);
}

}  // namespace

IniSettings::Start IniSettings::load(const Reader& reader)
{
    // The one open of the file: what is checked is what is read, and nothing opens the
    // path again.
    const WholeFile whole = reader(file_, sizeLimit_);
    switch (whole.outcome) {
    case WholeFile::Outcome::missing: {
        struct stat status{};
        // A link to nothing would take every write to where it points.
        if (::lstat(file_.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
            return setAsideAtStart();
        return {Start::Kind::missing, {}, 0};
    }
    case WholeFile::Outcome::read: {
        Decoded decoded = decode(whole.bytes, file_);
        if (decoded.outcome == Decoded::Outcome::failed) {
            unusable_ = true;
            return {Start::Kind::keptUnread, {}, decoded.error};
        }
        if (decoded.outcome == Decoded::Outcome::damaged || looksDamaged(whole.bytes))
            return setAsideAtStart();
        values_ = std::move(decoded.values);
        return {Start::Kind::read, {}, 0};
    }
    case WholeFile::Outcome::notRegularFile:
    case WholeFile::Outcome::tooLarge:
        return setAsideAtStart();
    case WholeFile::Outcome::failed:
        // Links that lead round in a circle never reach a file.
        if (whole.error == ELOOP)
            return setAsideAtStart();
        break;
    case WholeFile::Outcome::notPermitted:
        break;
    }
    // A passing failure, or a file this user may not read: it stays as it is.
    unusable_ = true;
    return {Start::Kind::keptUnread, {}, whole.error};
}

IniSettings::Start IniSettings::setAsideAtStart()
{
    if (const std::optional<std::filesystem::path> kept = setAside(file_))
        return {Start::Kind::setAside, *kept, 0};
    const int error = errno;
    unusable_ = true;
    return {Start::Kind::keptUnread, {}, error};
}

std::optional<std::filesystem::path> IniSettings::setAside(const std::filesystem::path& file)
{
    // The first free name of "<file>.damaged", "<file>.damaged-2", …: an older copy is
    // never replaced. The entry itself moves, whatever it is: nothing is followed or opened.
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path kept = file;
        kept += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        const int error = renameWithoutReplacing(file, kept);
        if (error == 0)
            return kept;
        if (error != EEXIST) {
            errno = error;
            return std::nullopt;
        }
    }
    errno = EEXIST;
    return std::nullopt;
}

std::optional<std::filesystem::path> IniSettings::writeTarget() const
{
    struct stat status{};
    if (::lstat(file_.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return std::nullopt;
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        if (error)
            return std::nullopt;
        return file_;
    }
    if (S_ISREG(status.st_mode))
        return file_;
    if (S_ISLNK(status.st_mode)) {
        // Settings linked in from elsewhere stay linked: the file the link names is replaced.
        struct stat named{};
        if (::stat(file_.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
            std::error_code error;
            std::filesystem::path target = std::filesystem::canonical(file_, error);
            if (error)
                return std::nullopt;
            return target;
        }
    }
    // Something put in the file's place meanwhile: kept as it is, out of the way.
    const std::optional<std::filesystem::path> kept = setAside(file_);
    if (!kept)
        return std::nullopt;
    std::cerr << "ostrel: " << file_.string() << " was not a settings file; it is kept at " << kept->string() << '\n';
    return file_;
}

void IniSettings::writeFile(const Values& values) const
{
    // Settings that have grown to the limit stay in memory: a file that size would be set
    // aside at the next start.
    bool tooLarge = false;
    const std::optional<std::string> bytes = encode(values, sizeLimit_, file_, &tooLarge);
    if (!bytes) {
        std::cerr << "ostrel: the settings could not be written to " << file_.string()
                  << (tooLarge ? ": they have grown past the size of a settings file; the latest changes stay in memory"
                               : "")
                  << '\n';
        return;
    }
    const std::optional<std::filesystem::path> target = writeTarget();
    if (!target) {
        std::cerr << "ostrel: the settings could not be written to " << file_.string() << '\n';
        return;
    }
    if (const int error = replace(*target, *bytes); error != 0)
        std::cerr << "ostrel: the settings could not be written to " << target->string() << ": " << reason(error) << '\n';
}

}  // namespace ostrel
