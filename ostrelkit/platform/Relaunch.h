#pragma once

// Starting the program again once it has quit.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Starting the program again once it has quit, without a shell: the process replaces
// itself with a fresh copy of its own executable, started with the arguments it was
// started with. The application makes one at start-up, arranges it when the user asks for
// a relaunch, quits normally, and calls relaunchAfterExit() as the last thing in main.
class Relaunch final {
public:
    // Replaces the process with `program` run with `arguments` (the first is argv[0]);
    // returns only when that could not be done.
    using Exec = std::function<void(const std::string& program, const std::vector<std::string>& arguments)>;

    // This process's own executable, even when the file was replaced or removed since.
    static constexpr std::string_view program = "/proc/self/exe";

    explicit Relaunch(std::vector<std::string> arguments, Exec exec = replaceProcess);
    // The arguments this process was started with, read from /proc/self/cmdline (which
    // still holds them after a toolkit has taken its own options out of argv).
    static Relaunch forThisProcess(Exec exec = replaceProcess);

    // NUL-terminated arguments, as /proc/PID/cmdline lists them; a last argument without
    // its terminator still counts.
    static std::vector<std::string> parseCommandLine(std::string_view raw);

    const std::vector<std::string>& arguments() const { return arguments_; }

    // Marks the program to be started again once it has quit. Any thread may call it.
    void arrange() { arranged_ = true; }
    bool isArranged() const { return arranged_; }

    // When arranged, starts the program again in this process's place and does not
    // return. Returns false when nothing was arranged, and also when the start failed:
    // the program then simply ends, as it would have without a relaunch.
    bool relaunchAfterExit();

    // The real Exec: flushes the standard streams, lets no descriptor above 2 through to
    // the new program (so locks, sockets and the database close as they would at exit),
    // then execv.
    static void replaceProcess(const std::string& program, const std::vector<std::string>& arguments);

private:
    std::vector<std::string> arguments_;
    Exec exec_;
    std::atomic<bool> arranged_ = false;
};

}  // namespace ostrel
