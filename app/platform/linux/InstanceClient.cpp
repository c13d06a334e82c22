/*
 * Sends one request to the running instance over a Unix stream socket and waits for its single
 * framed reply, all against one deadline. The connection is made and checked first, then the whole
 * frame is written, then bytes are collected until the length prefix shows the reply is complete.
 * Each failure on the way gives nullopt, so `reached` is what tells a caller whether a connection
 * had been made before it.
 */
#include "app/platform/linux/InstanceClient.h"

#include "ostrelkit/platform/FileDescriptor.h"
#include "ostrelkit/platform/PrivateSocket.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    while (true) {
        pollfd entry{fd, events, 0};
        // The time left is worked out anew on each turn, so a poll cut short by a signal does not
        // lengthen the wait. It is held at 0 or above because poll takes a negative timeout as
        // "wait for ever".
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

// Plain sockets: the later process hands over before it makes any Qt application object.
std::optional<InstanceReply> InstanceClient::send(const std::filesystem::path& socketPath,
                                                  const InstanceRequest& request, std::chrono::milliseconds timeout,
                                                  bool* reached, uid_t uid)
{
    if (reached != nullptr)
        *reached = false;
    const QDeadlineTimer deadline(timeout.count());
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The arguments and the working folder go only to an instance of this user's.
    if (PrivateSocket::connect(socket.fd, socketPath, uid) != PrivateSocket::Connection::connected)
        return std::nullopt;
    if (reached != nullptr)
        *reached = true;

    const QByteArray frame = InstanceFrame::wrap(request.toJson());
    qsizetype sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(socket.fd, POLLOUT, deadline))
            return std::nullopt;
        // MSG_NOSIGNAL turns a write to a closed socket into an error here instead of a SIGPIPE
        // that would end the process.
        const ssize_t written = ::send(socket.fd, frame.constData() + sent, static_cast<size_t>(frame.size() - sent),
                                       MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return std::nullopt;
        // send may take only part of the frame; the next turn goes on from this offset.
        sent += written;
    }

    QByteArray received;
    char buffer[65536];
    while (true) {
        if (received.size() >= 4) {
            const uint32_t length = InstanceFrame::length(received.left(4));
            if (length > InstanceFrame::maxLength)
                return std::nullopt;
            // With an announced length of 20 the reply is complete at 24 bytes; until then the
            // loop reads on.
            if (received.size() >= 4 + static_cast<qsizetype>(length))
                return InstanceReply::fromJson(received.mid(4, length));
        }
        if (!waitFor(socket.fd, POLLIN, deadline))
            return std::nullopt;
        const ssize_t count = ::read(socket.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // 0 means the other end closed before a full reply came, and the part received is dropped.
        if (count <= 0)
            return std::nullopt;
        received.append(buffer, count);
    }
}

}  // namespace ostrel
