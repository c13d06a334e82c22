// Relaunches itself exactly once. Each run appends one line to the log named by its first
// argument: its process id, then its arguments, tab-separated. The first run also keeps a
// descriptor open without O_CLOEXEC at number 100 and leaves "first " unflushed on standard
// output before relaunching; the second run notes whether descriptor 100 reached it.

#include "ostrelkit/platform/Relaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string log = argv[1];
    size_t runs = 0;
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            ++runs;
    }
    {
        std::ofstream out(log, std::ios::app);
        out << getpid();
        for (int i = 1; i < argc; ++i)
            out << '\t' << argv[i];
        if (runs > 0)
            out << '\t' << (fcntl(100, F_GETFD) == -1 ? "descriptor closed" : "descriptor leaked");
        out << '\n';
    }
    if (runs > 0) {
        std::cout << "second\n";
        return 0;
    }

    ostrel::Relaunch relaunch = ostrel::Relaunch::forThisProcess();
    dup2(open(log.c_str(), O_RDONLY), 100);
    relaunch.arrange();
    std::cout << "first ";
    relaunch.relaunchAfterExit();
    return 3;
}
