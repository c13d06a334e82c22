#include "ostrelkit/messagesdb/MessagesAccess.h"

#include "ostrelkit/platform/ApplicationDataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ostrel {

const std::filesystem::path& MessagesAccess::chatDBURL()
{
    static const std::filesystem::path url = chatDBURL(homeDirectory(Environment::process()));
    return url;
}

std::filesystem::path MessagesAccess::chatDBURL(const std::filesystem::path& home)
{
    return home / "Library" / "Messages" / "chat.db";
}

std::filesystem::path MessagesAccess::homeDirectory(const Environment& environment)
{
    return homeFolder(environment).value_or("/");
}

MessagesAccess::AccessProbe MessagesAccess::probeChatDB() { return probeChatDB(chatDBURL()); }

MessagesAccess::AccessProbe MessagesAccess::probeChatDB(const std::filesystem::path& path)
{
    // O_NONBLOCK: a FIFO or a device node put in the database's place must not hang the
    // probe. O_CLOEXEC: the descriptor never leaks into a program started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return AccessProbe::ok;
    }
    return probeForOpenError(errno);
}

MessagesAccess::AccessProbe MessagesAccess::probeForOpenError(int error)
{
    // A missing Messages folder shows up as ENOENT, a file where a folder should be as
    // ENOTDIR, links that lead round in a circle as ELOOP, a socket or a device without a
    // driver as ENXIO: no permission would make any of them a database. Every other
    // failure, EACCES and EPERM first of all, means the file is there and cannot be read.
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENXIO)
        return AccessProbe::noDatabase;
    return AccessProbe::denied;
}

std::string_view MessagesAccess::name(AccessProbe probe)
{
    switch (probe) {
    case AccessProbe::ok:
        return "ok";
    case AccessProbe::denied:
        return "denied";
    case AccessProbe::noDatabase:
        return "noDatabase";
    }
    return "denied";
}

}  // namespace ostrel
