#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ostrel {

// A Messages database that cannot be opened for what is at its path: the file or one of
// the files that go with it is not a regular file (refused before SQLite sees the path),
// or the database is an empty file. `what()` names the file, says what is wrong and,
// where the user can mend it, what to do.
class ChatDatabaseFileError : public std::runtime_error {
public:
    enum class Reason { folder, pipe, device, socket, notRegularFile, empty };

    // `file` is the database itself or the companion file that is at fault.
    ChatDatabaseFileError(Reason reason, const std::filesystem::path& database, const std::filesystem::path& file);

    Reason reason() const noexcept { return reason_; }
    const std::filesystem::path& file() const noexcept { return file_; }

    static std::string describe(Reason reason, const std::filesystem::path& database,
                                const std::filesystem::path& file);

private:
    Reason reason_;
    std::filesystem::path file_;
};

}  // namespace ostrel
