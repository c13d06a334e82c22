/*
 * Finds the machine id by trying the files in order and returning the first usable first line.
 */
#include "app/platform/DeviceSource.h"

#include <fstream>

namespace ostrel {

std::optional<std::string> readMachineID(const std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file);
        std::string line;
        // A file that cannot be opened, or is empty, passes the turn to the next.
        if (!in || !std::getline(in, line))
            continue;
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        const auto last = line.find_last_not_of(" \t\r\n");
        // For " abc" first is 1 and last 3, giving length 3.
        std::string value = line.substr(first, last - first + 1);
        // systemd writes "uninitialized" while the first boot has not committed an id.
        if (value.empty() || value == "uninitialized")
            continue;
        return value;
    }
    return std::nullopt;
}

}  // namespace ostrel
