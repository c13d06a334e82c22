#pragma once

// Keeps a settings file that does not read as settings: it is copied aside, beside the
// original, before anything writes to it, so that nothing of the user's is lost.

#include <filesystem>
#include <optional>

namespace ostrel {

struct ConfigFile {
    // The copy made, when the file was damaged; nothing when it reads well or is absent.
    static std::optional<std::filesystem::path> keepDamagedCopy(const std::filesystem::path& file);
};

}  // namespace ostrel
