#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"

#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace ostrel {
namespace {

// All that a copy's folder ever held: the database and its two companion files.
constexpr std::string_view madeFiles[] = {"chat.db", "chat.db-wal", "chat.db-shm"};

}  // namespace

void SqliteLeftoverCopies::remove()
{
    // Where the copies were made: the folder TMPDIR names (or the system's), and /tmp, where
    // a process started without TMPDIR made them.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error)
        LeftoverTemporaries::removeFolders(temporary, prefix, madeFiles);
    if (error || !std::filesystem::equivalent(temporary, "/tmp", error))
        LeftoverTemporaries::removeFolders("/tmp", prefix, madeFiles);
}

}  // namespace ostrel
