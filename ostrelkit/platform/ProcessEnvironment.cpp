/*
 * Answers environment lookups from getenv and the password database, handing back copies, with an
 * absent result standing for every failure.
 */
#include "ostrelkit/platform/ProcessEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ostrel {

const Environment& Environment::process()
{
    // Built on the first call and shared by all later ones.
    static const ProcessEnvironment environment;
    return environment;
}

std::optional<std::string> ProcessEnvironment::variable(std::string_view name) const
{
    // getenv needs a terminated string, which a string_view does not promise, hence the temporary
    // copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> ProcessEnvironment::accountHome(std::string_view user) const
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const std::string name(user);
    // An empty name means the account of the real user id.
    const int error = name.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                                   : getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // A lookup without a match can return 0 and leave found null, so both are tested.
    if (error != 0 || !found || !found->pw_dir || !*found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace ostrel
