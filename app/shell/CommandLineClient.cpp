#include "app/shell/CommandLineClient.h"

#include "app/intents/IntentCommandLine.h"
#include "app/intents/OstrelIntentError.h"
#include "app/platform/linux/InstanceClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <thread>

extern char** environ;

namespace ostrel {

CommandLineClient::Services CommandLineClient::services(const std::filesystem::path& socket)
{
    return {
        .send = [socket](const InstanceRequest& request, std::chrono::milliseconds timeout, bool* reached) {
            return InstanceClient::send(socket, request, timeout, reached);
        },
        .startInstance = &CommandLineClient::startBackgroundInstance,
        .pause = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
        .now = [] { return std::chrono::steady_clock::now(); },
    };
}

int CommandLineClient::run(const InstanceRequest& request, const Services& services, std::string& out, std::string& err)
{
    const IntentCommandLine::Command command = IntentCommandLine::parse(request.argv);
    if (const auto* usage = std::get_if<IntentCommandLine::Usage>(&command)) {
        err = IntentCommandLine::usageText(*usage);
        return IntentCommandLine::exitUsage;
    }
    if (std::holds_alternative<IntentCommandLine::Help>(command)) {
        out = IntentCommandLine::helpText();
        return IntentCommandLine::exitDone;
    }

    const auto answered = [&out, &err](const InstanceReply& reply) {
        out = reply.out.toStdString();
        err = reply.err.toStdString();
        return reply.status;
    };
    const auto notReady = [&err] {
        err = OstrelIntentError::of(OstrelIntentError::Kind::appNotReady).message() + "\n";
        return IntentCommandLine::exitFailed;
    };
    // The instance refuses a request larger than one message; sent, it would be cut off
    // midway and read as an instance that never answered.
    if (request.toJson().size() > static_cast<qsizetype>(InstanceFrame::maxLength)) {
        err = InstanceFrame::tooLargeLine;
        return IntentCommandLine::exitFailed;
    }
    bool reached = false;
    std::optional<InstanceReply> reply = services.send(request, actionWait, &reached);
    // An instance that has decided to quit carried nothing out and has let go of the socket:
    // the request is a new instance's, as when none runs.
    const bool quitting = reply && reply->quitting;
    if (reply && !quitting)
        return answered(*reply);
    // An instance that took the request and went away before answering.
    if ((reached && !quitting) || !services.startInstance())
        return notReady();
    const auto deadline = services.now() + startWait;
    while (services.now() < deadline) {
        services.pause(retryPause);
        reply = services.send(request, actionWait, &reached);
        // The one that quits may still be answering so while the new one starts.
        if (reply && reply->quitting)
            continue;
        if (reply)
            return answered(*reply);
        if (reached)
            return notReady();
    }
    return notReady();
}

bool CommandLineClient::startBackgroundInstance()
{
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return false;
    }
    // A caller that reads our output to its end must not wait for the instance too.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char program[] = "/proc/self/exe";
    char name[] = "ostrel";
    char option[] = "--background";
    char* arguments[] = {name, option, nullptr};
    pid_t child = 0;
    const int result = posix_spawn(&child, program, &files, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return result == 0;
}

}  // namespace ostrel
