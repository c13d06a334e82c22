/*
 * Gives tests file reading and writing, the samples folder if it is there, and a way to run a
 * program and collect what it prints. runKit hands its arguments to runProgram, which starts the
 * child with three pipes, feeds and drains them in one poll loop, then waits for the child and
 * turns its status into one number. Set-up failures such as an unreadable file or a program that
 * cannot be started throw, while a child's own failure comes back in the KitRun.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace ostrel::test {

// Returns nothing when the folder is absent or cannot be examined, since the error_code overload
// reports both without throwing.
std::optional<std::filesystem::path> samplesDir()
{
    const std::filesystem::path dir = OSTREL_SAMPLES_DIR;
    std::error_code error;
    if (std::filesystem::is_directory(dir, error))
        return dir;
    return std::nullopt;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Copies the bytes as they are, so line endings and embedded zero bytes reach the file unchanged.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

KitRun runKit(const std::vector<std::string>& args, const std::string& input)
{
    return runProgram(OSTREL_KIT_PATH, args, input);
}

// posix_spawn does no PATH search, so `program` must be a path; `args` leaves out the program's
// own name, which is put in front here.
KitRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input)
{
    // A tool that exits before reading all its input must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Close-on-exec leaves the child only the copies made at 0, 1 and 2. If it also kept the write
    // end of its own input, it would never see that input end.
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers refer into argvStrings, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& s : argvStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, its reads would never report end of file and the
    // loop would not finish.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    KitRun run;
    size_t written = 0;
    int inFd = inPipe[1];
    // With nothing to send, closing at once gives the child an immediate end of input.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        if (outOpen)
            fds[count++] = {outPipe[0], POLLIN, 0};
        if (errOpen)
            fds[count++] = {errPipe[0], POLLIN, 0};
        if (inFd >= 0)
            fds[count++] = {inFd, POLLOUT, 0};
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event counts, including a hang-up without data: the read then returns 0 and
            // marks that stream closed.
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == inFd) {
                const ssize_t n = write(inFd, input.data() + written, input.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                if (n < 0 || written == input.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            const bool isOut = fds[i].fd == outPipe[0];
            if (n <= 0) {
                (isOut ? outOpen : errOpen) = false;
                continue;
            }
            (isOut ? run.out : run.err).append(buffer, static_cast<size_t>(n));
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported as shells do it: signal 9 gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace ostrel::test
