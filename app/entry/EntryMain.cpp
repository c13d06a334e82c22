// ostrel [COMMAND ARGUMENTS…]: a command line for the running instance is handed to it here,
// before any library of the toolkit is mapped, so that `ostrel copy …` costs little more than
// the action itself; any other start loads the application from its library beside this
// program and runs it.

#include "app/entry/EntryForwarding.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

// The build sets where the application's library is, relative to this program's folder;
// the build tree and the installed tree share that layout.
constexpr const char* applicationLibrary = OSTREL_APP_LIBRARY;

void print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

int runApplication(int argc, char** argv)
{
    // /proc/self/exe: the program itself, whichever link or PATH entry started it.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string library = (program.parent_path() / applicationLibrary).lexically_normal().string();
    void* handle = error ? nullptr : ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "ostrel: cannot load %s: %s\n", library.c_str(),
                     error ? error.message().c_str() : ::dlerror());
        return 1;
    }
    using Main = int (*)(int, char**);
    const auto applicationMain = reinterpret_cast<Main>(::dlsym(handle, "ostrelMain"));
    if (applicationMain == nullptr) {
        std::fprintf(stderr, "ostrel: %s has no ostrelMain\n", library.c_str());
        return 1;
    }
    // The library stays loaded to the end: its objects are destroyed at exit.
    return applicationMain(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string out;
    std::string err;
    if (const auto status =
            ostrel::EntryForwarding::run(arguments, ostrel::EntryForwarding::Environment::ofProcess(), out, err)) {
        print(stdout, out);
        print(stderr, err);
        return *status;
    }
    return runApplication(argc, argv);
}
