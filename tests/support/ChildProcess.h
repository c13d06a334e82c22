#pragma once

// A forked child process that talks with its parent through two pipes: another program at
// work beside the code under test, such as a writer of the database it reads.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace ostrel::test {

class ChildProcess {
public:
    // Forks; the child runs `body(commands, answers)`, reading what it is told from the first
    // descriptor and answering on the second, and ends with what it returns.
    explicit ChildProcess(const std::function<int(int commands, int answers)>& body)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0)
            throw std::runtime_error("no pipe");
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            throw std::runtime_error("no pipe");
        }
        // What the parent has buffered must not be written twice.
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("no fork");
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::_exit(body(toChild[0], fromChild[1]));
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        commands_ = toChild[1];
        answers_ = fromChild[0];
    }
    ~ChildProcess() { wait(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Where the child is told what to do, and where it answers.
    int commands() const { return commands_; }
    int answers() const { return answers_; }

    // One byte from the child; false once it has ended.
    bool readByte(char& byte) const { return ::read(answers_, &byte, 1) == 1; }

    // Closes the child's commands: a child that reads them until they end finishes.
    void closeCommands()
    {
        if (commands_ >= 0)
            ::close(commands_);
        commands_ = -1;
    }

    // Closes both pipes and waits for the child: whether it ended with status 0.
    bool wait()
    {
        closeCommands();
        if (answers_ >= 0)
            ::close(answers_);
        answers_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            succeeded_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return succeeded_;
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
    bool succeeded_ = false;
};

}  // namespace ostrel::test
