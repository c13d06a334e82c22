#pragma once

// Removes the temporary files of our own naming that a killed process left behind.

#include <chrono>
#include <filesystem>
#include <span>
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

    // Removes from `folder` the folders named `prefix` followed by the six letters and digits
    // that mkdtemp puts in place of "XXXXXX", with what they hold, when they are this user's
    // own, closed to other writers (as mkdtemp makes them), and hold nothing but regular files
    // named in `madeFiles`: a folder of the user's that another user who can change `folder`
    // renamed to such a name holds something else and is left whole. Each is looked at
    // without following a link, opened as the folder it was found to be, and emptied through
    // that descriptor, so that the removal cannot be turned on anything else; a failure is
    // ignored.
    static void removeFolders(const std::filesystem::path& folder, std::string_view prefix,
                              std::span<const std::string_view> madeFiles);
};

}  // namespace ostrel
