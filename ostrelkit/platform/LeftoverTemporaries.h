#pragma once

// Removes the temporary files of our own naming that a killed process left behind.

#include <chrono>
#include <filesystem>
#include <string_view>

namespace ostrel {

struct LeftoverTemporaries {
    LeftoverTemporaries() = delete;

    // Old enough that no writer still at work owns the file: a writer renames its temporary
    // file as soon as the last byte is on the disk, and every write moves its time.
    static constexpr std::chrono::minutes age{5};

    // Removes from `folder` the regular files named `prefix` followed by the six letters and
    // digits that mkstemp puts in place of "XXXXXX", last changed more than `age` ago. No other
    // name is touched, links are not followed, and a failure is ignored: the next write tries
    // again.
    static void remove(const std::filesystem::path& folder, std::string_view prefix);
};

}  // namespace ostrel
