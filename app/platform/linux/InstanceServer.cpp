#include "app/platform/linux/InstanceServer.h"

#include "app/platform/linux/InstanceFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {

namespace {

// A client that stops sending is dropped after this long.
constexpr int idleLimitMs = 10'000;
// How long a quitting instance waits for a request already on its way, to say it quits.
constexpr int retiringWaitMs = 2'000;
// At most this many connections are taken from the queue of a socket being retired.
constexpr int retiringBacklog = 256;

// Whether some process holds the kernel lock that QLockFile takes beside its file.
bool heldByAnyone(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// What keeps `lockFile` from being the lock file, in a few words after its path; empty when
// nothing does (a regular file this user may open, or none yet). Links are never followed: a
// lock that leads elsewhere would settle nothing.
std::string lockFileTrouble(const std::filesystem::path& lockFile)
{
    struct stat status{};
    if (::lstat(lockFile.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : std::string(" cannot be looked at (") + std::strerror(errno) + ")";
    if (S_ISDIR(status.st_mode))
        return " is a folder, not a file";
    if (S_ISLNK(status.st_mode))
        return " is a link, not a file";
    if (!S_ISREG(status.st_mode))
        return " is a pipe or a device, not a file";
    // A file this user may not open would read as a lock that some other start holds.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? std::string(" cannot be opened (permission denied)")
                                                  : std::string(" cannot be opened (") + std::strerror(errno) + ")";
    ::close(fd);
    return {};
}

std::string lockProblemSentence(const std::filesystem::path& lockFile, const std::string& trouble)
{
    return "the lock file " + lockFile.string() + trouble +
           ". Ostrel keeps its lock there to start only once; remove what is there and start Ostrel again.";
}

}  // namespace

InstanceServer::InstanceServer(std::filesystem::path folder, Handler handler, QObject* parent)
    : InstanceServer(
          std::move(folder),
          Responder([handler = std::move(handler)](const InstanceRequest& request, Reply reply) { reply(handler(request)); }),
          parent)
{
}

InstanceServer::InstanceServer(std::filesystem::path folder, Responder responder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), responder_(std::move(responder))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer()
{
    server_.close();
}

InstanceServer::Claim InstanceServer::claim()
{
    const std::filesystem::path lockFile = folder_ / InstanceFolder::lockName;
    lockProblem_.clear();
    // QLockFile takes a folder or a link in the lock's place for a lock another process
    // holds, which would keep every start waiting on an instance that is not there.
    if (const std::string trouble = lockFileTrouble(lockFile); !trouble.empty()) {
        lockProblem_ = lockProblemSentence(lockFile, trouble);
        return Claim::lockUnusable;
    }
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(lockFile.string()));
    // Only a dead holder makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            lockProblem_ = lockProblemSentence(
                lockFile, lock->error() == QLockFile::PermissionError ? " cannot be written (permission denied)"
                                                                       : " cannot be made");
            return Claim::lockUnusable;
        }
        // QLockFile judges only a lock of a process of this host; one of another host (a
        // shared or restored home) or one that names nobody would keep every start out for
        // good. Whoever holds the lock holds its file's kernel lock too, so a file nobody
        // holds that way is left over.
        if (heldByAnyone(lock->fileName()) || !lock->removeStaleLockFile() || !lock->tryLock(0))
            return Claim::anotherRuns;
    }
    const QString path = QString::fromStdString(socketPath().string());
    // Whoever held the lock before is gone; its socket, if any, answers no one.
    QLocalServer::removeServer(path);
    if (!server_.listen(path))
        return Claim::failed;
    lock_ = std::move(lock);
    return Claim::serving;
}

bool InstanceServer::peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

void InstanceServer::accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerCheck_(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The limit is on sending the request; the answer may take as long as its work.
        auto* idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("ostrelIdle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(idleLimitMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        if (socket->bytesAvailable() > 0)
            receive(socket);
    }
}

void InstanceServer::receive(QLocalSocket* socket)
{
    if (socket->property("ostrelAnswered").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    const uint32_t length = InstanceFrame::length(socket->peek(4));
    if (length > InstanceFrame::maxLength) {
        answer(socket, InstanceReply{1, {}, QString::fromLatin1(InstanceFrame::tooLargeLine)});
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length))
        return;
    socket->read(4);
    const QByteArray payload = socket->read(length);
    const std::optional<InstanceRequest> request = InstanceRequest::fromJson(payload);
    if (!request) {
        answer(socket, InstanceReply{1, {}, QStringLiteral("ostrel: the request could not be read\n")});
        return;
    }
    if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("ostrelIdle"), Qt::FindDirectChildrenOnly))
        idle->stop();
    // Read after the decision to quit: a new instance is to carry it out.
    if (retired_) {
        answer(socket, InstanceReply::quittingNow());
        return;
    }
    socket->setProperty("ostrelAnswered", true);
    responder_(*request, [this, guarded = QPointer<QLocalSocket>(socket)](const InstanceReply& reply) {
        if (guarded)
            answer(guarded, reply);
    });
}

void InstanceServer::retire()
{
    if (retired_)
        return;
    retired_ = true;
    if (!server_.isListening())
        return;
    // Once the name is gone no connection can reach this socket; one made before waits in
    // its queue and is taken now, to be told.
    ::unlink(socketPath().c_str());
    // Bounded: a poll that fails says neither that one came nor that none is left.
    bool none = false;
    for (int taken = 0; !none && taken < retiringBacklog; ++taken)
        server_.waitForNewConnection(0, &none);
    server_.close();
    lock_.reset();
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) {
        if (socket->property("ostrelAnswered").toBool())
            continue;
        // A client writes its request as soon as it connects. The event loop is not run
        // again for it: the instance is on its way out.
        QElapsedTimer waited;
        waited.start();
        while (!socket->property("ostrelAnswered").toBool() && socket->state() == QLocalSocket::ConnectedState &&
               waited.elapsed() < retiringWaitMs) {
            receive(socket);
            if (!socket->property("ostrelAnswered").toBool())
                socket->waitForReadyRead(static_cast<int>(retiringWaitMs - waited.elapsed()));
        }
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->waitForBytesWritten(retiringWaitMs);
    }
}

void InstanceServer::answer(QLocalSocket* socket, const InstanceReply& reply)
{
    socket->setProperty("ostrelAnswered", true);
    socket->write(InstanceFrame::wrap(reply.toJson()));
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace ostrel
