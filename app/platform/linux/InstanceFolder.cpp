/*
 * Works out where this user's instance folder lies and refuses one that is not private. locate
 * only builds a path, prepare makes or checks the folder on disk, and ofProcess runs the two in
 * that order with the effective uid.
 */
#include "app/platform/linux/InstanceFolder.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

std::filesystem::path InstanceFolder::locate(const std::optional<std::string>& runtimeDir,
                                             const std::filesystem::path& tempDir, unsigned uid)
{
    // An empty or relative value counts as unset. The fallback carries the uid because users share
    // the temporary directory: uid 1000 under /tmp gives /tmp/org.ostrel.Ostrel-1000.
    if (runtimeDir && !runtimeDir->empty() && std::filesystem::path(*runtimeDir).is_absolute())
        return std::filesystem::path(*runtimeDir) / "org.ostrel.Ostrel";
    return tempDir / ("org.ostrel.Ostrel-" + std::to_string(uid));
}

void InstanceFolder::prepare(const std::filesystem::path& folder, unsigned uid)
{
    const std::string name = folder.string();
    // A folder that is already there is no failure, but it has to pass the same checks below as a
    // new one.
    if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST)
        throw InstanceFolderError("Ostrel cannot make its folder " + name + ".");
    struct stat info {};
    // lstat: a link in the folder's place is never followed.
    if (::lstat(name.c_str(), &info) != 0)
        throw InstanceFolderError("Ostrel cannot read its folder " + name + ".");
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        throw InstanceFolderError("Ostrel refuses " + name + ": it is not a folder.");
    if (info.st_uid != uid)
        throw InstanceFolderError("Ostrel refuses " + name + ": it belongs to another user.");
    // 077 picks out the rights of group and others: 0755 leaves 055 and is narrowed to 0700, while
    // 0700 leaves 0 and is not touched.
    if ((info.st_mode & 077) != 0 && ::chmod(name.c_str(), 0700) != 0)
        throw InstanceFolderError("Ostrel refuses " + name + ": others can open it.");
}

std::filesystem::path InstanceFolder::ofProcess()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> runtimeDir =
        runtime.isEmpty() ? std::nullopt : std::optional<std::string>(runtime.toStdString());
    const std::filesystem::path folder = locate(runtimeDir, QDir::tempPath().toStdString(), ::geteuid());
    prepare(folder, ::geteuid());
    return folder;
}

}  // namespace ostrel
