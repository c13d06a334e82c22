#pragma once

// Reads a small file into memory in one go, telling absent from unreadable.

#include <filesystem>
#include <string>

namespace ostrel {

// A small file read into memory in one go, with why it could not be: absent (ENOENT,
// ENOTDIR) or present but unreadable (a folder, no permission, an I/O error).
struct WholeFile {
    enum class Outcome { read, missing, failed };

    Outcome outcome = Outcome::missing;
    std::string bytes;

    static WholeFile read(const std::filesystem::path& path);
};

}  // namespace ostrel
