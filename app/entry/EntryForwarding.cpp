#include "app/entry/EntryForwarding.h"

#include "app/entry/InstanceForwarder.h"
#include "ostrelkit/platform/PrivateSocket.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace ostrel {

namespace {

// The sentence the application prints when an instance took an action and never answered.
constexpr const char* notReadyLine = "Ostrel is still starting. Try again in a moment.\n";
constexpr int exitFailed = 1;

}  // namespace

EntryForwarding::Environment EntryForwarding::Environment::ofProcess()
{
    Environment environment;
    environment.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    // A folder that has gone is sent as none, as the application does.
    for (std::vector<char> buffer(4096);; buffer.resize(buffer.size() * 2)) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            environment.cwd = buffer.data();
            break;
        }
        if (errno != ERANGE)
            break;
    }
    environment.uid = ::geteuid();
    for (auto [name, value] : {std::pair{"XDG_ACTIVATION_TOKEN", &environment.activationToken},
                               std::pair{"DESKTOP_STARTUP_ID", &environment.startupId}})
        if (const char* given = std::getenv(name))
            *value = given;
    return environment;
}

bool EntryForwarding::isAction(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string& first = arguments.front();
    return first == "conversations" || first == "copy" || first == "open" || first == "quick-copy" ||
           first == "--help";
}

std::optional<int> EntryForwarding::run(const std::vector<std::string>& arguments, const Environment& environment,
                                        std::string& out, std::string& err)
{
    // A background instance is always the application itself.
    if (arguments == std::vector<std::string>{"--background"})
        return std::nullopt;
    const std::optional<std::filesystem::path> socket = InstanceForwarder::socketIn(environment.runtimeDir);
    if (!socket || !PrivateSocket::isPrivate(*socket, environment.uid))
        return std::nullopt;
    const bool action = isAction(arguments);
    const std::chrono::milliseconds wait = action ? std::chrono::milliseconds(actionWait) : handOverWait;
    ForwardedReply reply;
    switch (InstanceForwarder::send(*socket, arguments, environment.cwd, wait, environment.uid, reply,
                                    {environment.activationToken, environment.startupId})) {
    case InstanceForwarder::Result::answered:
        // An instance on its way out carried nothing out: the application starts anew.
        if (reply.quitting)
            return std::nullopt;
        out = std::move(reply.out);
        err = std::move(reply.err);
        return reply.status;
    case InstanceForwarder::Result::noInstance: return std::nullopt;
    case InstanceForwarder::Result::tooLarge:
        err = InstanceWire::tooLargeLine;
        return exitFailed;
    case InstanceForwarder::Result::noAnswer:
        // An action may already be under way in the instance that went quiet: it is not
        // sent twice. A second start just opens the application, which settles who serves.
        if (!action)
            return std::nullopt;
        err = notReadyLine;
        return exitFailed;
    }
    return std::nullopt;
}

}  // namespace ostrel
