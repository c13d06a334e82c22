#include "ostrelkit/platform/Relaunch.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace ostrel {

Relaunch::Relaunch(std::vector<std::string> arguments, Exec exec)
    : arguments_(std::move(arguments)), exec_(std::move(exec))
{
}

Relaunch Relaunch::forThisProcess(Exec exec)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Relaunch(parseCommandLine(raw), std::move(exec));
}

std::vector<std::string> Relaunch::parseCommandLine(std::string_view raw)
{
    std::vector<std::string> arguments;
    while (!raw.empty()) {
        const size_t end = raw.find('\0');
        arguments.emplace_back(raw.substr(0, end));
        raw.remove_prefix(end == std::string_view::npos ? raw.size() : end + 1);
    }
    return arguments;
}

bool Relaunch::relaunchAfterExit()
{
    if (!arranged_.exchange(false))
        return false;
    // A program always gets an argv[0]; without known arguments it is the executable.
    exec_(std::string(program), arguments_.empty() ? std::vector<std::string>{std::string(program)} : arguments_);
    return false;
}

void Relaunch::replaceProcess(const std::string& executable, const std::vector<std::string>& arguments)
{
    // execv drops whatever the streams still buffer.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    // Descriptors opened without O_CLOEXEC would otherwise live on in the new program and
    // keep its predecessor's locks and sockets. On a kernel without close_range the new
    // program inherits them, which is no worse than not relaunching.
    ::close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
}

}  // namespace ostrel
