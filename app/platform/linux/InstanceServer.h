#pragma once

// The running instance's end of the single-instance socket: it claims the user's instance
// folder (a lock file settles two starts at once; a socket left by a dead process is
// removed), then answers each request of a later `ostrel` with the handler's reply. Only
// processes of this user are answered; a request over the size limit or that is not a
// request gets a failure reply.

#include "app/platform/linux/InstanceMessage.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalSocket;

namespace ostrel {

class InstanceServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<InstanceReply(const InstanceRequest&)>;
    // A handler that answers later, without holding up the other requests: it calls
    // `reply` once, on the main thread, whenever its work has ended. A reply to a process
    // that has gone is dropped.
    using Reply = std::function<void(InstanceReply)>;
    using Responder = std::function<void(const InstanceRequest&, Reply reply)>;
    // Whether the process at the other end of a connected socket may be answered.
    using PeerCheck = std::function<bool(qintptr descriptor)>;

    InstanceServer(std::filesystem::path folder, Handler handler, QObject* parent = nullptr);
    InstanceServer(std::filesystem::path folder, Responder responder, QObject* parent = nullptr);
    ~InstanceServer() override;

    enum class Claim { serving, anotherRuns, lockUnusable, failed };
    // Takes the lock and listens. anotherRuns: a live process holds the lock. lockUnusable:
    // something that is not a lock file (a folder, a link) is in its place, or it cannot be
    // made; lockProblem() says which file and what is wrong.
    Claim claim();
    // After lockUnusable: the sentence for the user, naming the lock file.
    const std::string& lockProblem() const { return lockProblem_; }

    void setPeerCheck(PeerCheck check) { peerCheck_ = std::move(check); }
    // The peer's uid is this process's effective uid.
    static bool peerIsThisUser(qintptr descriptor);

    std::filesystem::path socketPath() const { return folder_ / "instance"; }

    // Called as the instance decides to quit, on the thread that serves: from then on no
    // request is carried out. The socket's name goes first, so that a later `ostrel` finds
    // no instance and starts one; a request already on its way (a connection made before,
    // a request not yet read) is answered `InstanceReply::quittingNow()`; the folder's lock
    // goes before that answer, so that the next instance can claim it at once.
    void retire();
    bool retired() const { return retired_; }

private:
    void accept();
    void receive(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const InstanceReply& reply);

    std::filesystem::path folder_;
    Responder responder_;
    PeerCheck peerCheck_ = &InstanceServer::peerIsThisUser;
    QLocalServer server_;
    std::unique_ptr<QLockFile> lock_;
    std::string lockProblem_;
    bool retired_ = false;
};

}  // namespace ostrel
