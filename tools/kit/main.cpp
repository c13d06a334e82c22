// ostrel-kit: the diagnostic command-line tool. Every kit operation is one subcommand
// with a stable text or JSON Lines output; errors go to stderr with the system's own
// sentence and a non-zero exit code.

#include "tools/kit/Command.h"

#include "ostrelkit/platform/LocaleVariables.h"
#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"

#include <algorithm>
#include <exception>
#include <iostream>

using namespace ostrel::kit;

static void printHelp(std::ostream& out)
{
    // "Usage:" and "  or:" lines, which help2man makes the manual page's synopsis of.
    out << "Usage: ostrel-kit COMMAND [ARGS]\n  or:  ostrel-kit --version\n\nCommands:\n";
    auto sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : sorted)
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
}

int main(int argc, char** argv)
{
    ostrel::dropEmptyLocaleVariables();
    // Copies of the database that an earlier version left in the temporary folder.
    ostrel::SqliteLeftoverCopies::remove();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printHelp(std::cerr);
        return 2;
    }
    if (args[0] == "--version") {
        std::cout << "ostrel-kit " << OSTREL_VERSION << '\n';
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        printHelp(std::cout);
        return 0;
    }
    const auto& all = commands();
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.name == args[0]; });
    if (found == all.end()) {
        std::cerr << "ostrel-kit: unknown command " << args[0] << '\n';
        printHelp(std::cerr);
        return 2;
    }
    try {
        const int code = found->run(std::span<const std::string>(args).subspan(1));
        std::cout.flush();
        return code;
    } catch (const UsageError& error) {
        std::cerr << "ostrel-kit " << found->name << ": " << error.what() << "\nusage: ostrel-kit " << found->name
                  << ' ' << found->usage << '\n';
        return 2;
    } catch (const ExitCode& exit) {
        return exit.code;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        return 1;
    }
}
