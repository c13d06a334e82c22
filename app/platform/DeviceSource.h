#pragma once

// The identity of this computer that the last-place key is bound to.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    // The machine's stable identifier, or nothing when none can be read.
    virtual std::optional<std::string> hardwareID() const = 0;
};

// The machine id of the first of `files` that holds one: its first line trimmed of white
// space; an empty value or "uninitialized" counts as none.
std::optional<std::string> readMachineID(const std::vector<std::filesystem::path>& files);

}  // namespace ostrel
