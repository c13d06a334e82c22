#pragma once

// The one check every client of the running instance makes before it writes a byte: the
// socket must be this user's, in this user's private folder, and served by a process of
// this user's. Inline and free of the kit's libraries, so that the small `ostrel` program
// shares it without linking them.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace ostrel {

struct PrivateSocket {
    PrivateSocket() = delete;

    // Whether `socket` is a socket, and its folder a folder, neither a link, both owned by
    // `uid` and closed to everyone else.
    static bool isPrivate(const std::filesystem::path& socket, uid_t uid)
    {
        struct stat folder {};
        struct stat file {};
        // lstat: a link in either place is never followed.
        if (::lstat(socket.parent_path().c_str(), &folder) != 0 || ::lstat(socket.c_str(), &file) != 0)
            return false;
        return S_ISDIR(folder.st_mode) && ownedAndClosed(folder, uid) && S_ISSOCK(file.st_mode) &&
               ownedAndClosed(file, uid);
    }

    // Whether the process at the other end of the connected `fd` runs as `uid`.
    static bool peerIs(int fd, uid_t uid)
    {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == uid;
    }

    enum class Connection { connected, nobodyListens, notTrusted };

    // Connects the unconnected stream socket `fd` to `socket` when the socket is private to
    // `uid`, and keeps the connection only when the process that took it runs as `uid`.
    // Anything but `connected` means nothing may be written to `fd`.
    static Connection connect(int fd, const std::filesystem::path& socket, uid_t uid)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socket.string();
        if (fd < 0 || path.size() >= sizeof address.sun_path)
            return Connection::nobodyListens;
        if (!isPrivate(socket, uid))
            return Connection::notTrusted;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int result;
        do {
            result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            return Connection::nobodyListens;
        // The folder and the socket were this user's; the process behind them must be too.
        if (!peerIs(fd, uid)) {
            ::shutdown(fd, SHUT_RDWR);
            return Connection::notTrusted;
        }
        return Connection::connected;
    }

private:
    static bool ownedAndClosed(const struct stat& info, uid_t uid)
    {
        return info.st_uid == uid && (info.st_mode & 077) == 0;
    }
};

}  // namespace ostrel
