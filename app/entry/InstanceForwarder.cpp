#include "app/entry/InstanceForwarder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
        if (result == 0 && left <= 0)
            return false;
    }
}

bool ownedAndClosed(const struct stat& info, uid_t uid)
{
    return info.st_uid == uid && (info.st_mode & 077) == 0;
}

bool peerIs(int fd, uid_t uid)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == uid;
}

}  // namespace

std::optional<std::filesystem::path> InstanceForwarder::socketIn(const char* runtimeDir)
{
    if (runtimeDir == nullptr || runtimeDir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(runtimeDir) / "org.ostrel.Ostrel" / "instance";
}

bool InstanceForwarder::isPrivate(const std::filesystem::path& socket, uid_t uid)
{
    struct stat folder {};
    struct stat file {};
    // lstat: a link in either place is never followed.
    if (::lstat(socket.parent_path().c_str(), &folder) != 0 || ::lstat(socket.c_str(), &file) != 0)
        return false;
    return S_ISDIR(folder.st_mode) && ownedAndClosed(folder, uid) && S_ISSOCK(file.st_mode) && ownedAndClosed(file, uid);
}

InstanceForwarder::Result InstanceForwarder::send(const std::filesystem::path& socketPath,
                                                  const std::vector<std::string>& argv, const std::string& cwd,
                                                  std::chrono::milliseconds timeout, uid_t uid, ForwardedReply& reply)
{
    const std::optional<std::string> request = InstanceWire::request(argv, cwd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (!request || path.size() >= sizeof address.sun_path)
        return Result::noInstance;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Result::noInstance;
    // The folder and the socket were this user's; the process behind them must be too.
    if (!peerIs(socket.fd(), uid))
        return Result::noInstance;

    const auto deadline = Clock::now() + timeout;
    const std::string frame = InstanceWire::frame(*request);
    size_t sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(socket.fd(), POLLOUT, deadline))
            return Result::noAnswer;
        const ssize_t written = ::send(socket.fd(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Result::noAnswer;
        sent += static_cast<size_t>(written);
    }

    std::string received;
    char buffer[65536];
    while (true) {
        if (received.size() >= 4) {
            const uint32_t length = InstanceWire::length(received);
            if (length > InstanceWire::maxLength)
                return Result::noAnswer;
            if (received.size() >= 4 + static_cast<size_t>(length)) {
                std::optional<ForwardedReply> answer = InstanceWire::reply(std::string_view(received).substr(4, length));
                if (!answer)
                    return Result::noAnswer;
                reply = std::move(*answer);
                return Result::answered;
            }
        }
        if (!waitFor(socket.fd(), POLLIN, deadline))
            return Result::noAnswer;
        const ssize_t count = ::read(socket.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Result::noAnswer;
        received.append(buffer, static_cast<size_t>(count));
    }
}

}  // namespace ostrel
