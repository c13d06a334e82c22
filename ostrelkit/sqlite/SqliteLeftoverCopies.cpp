#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"

#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <filesystem>
#include <system_error>

namespace ostrel {

void SqliteLeftoverCopies::remove()
{
    // Where the copies were made: the folder TMPDIR names (or the system's), and /tmp, where
    // a process started without TMPDIR made them.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error)
        LeftoverTemporaries::removeFolders(temporary, prefix);
    if (error || !std::filesystem::equivalent(temporary, "/tmp", error))
        LeftoverTemporaries::removeFolders("/tmp", prefix);
}

}  // namespace ostrel
