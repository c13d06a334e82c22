#pragma once

// The error for a read of a database that another one has taken the place of.

#include <filesystem>
#include <stdexcept>

namespace ostrel {

// The file at the database's path is no longer the database that was opened: its chats or
// its people are not the rows they were (another database was copied over it), so what was
// built from the old one (a conversation list, chat ids) would read someone else's
// messages. Nothing more is read through the open database; it must be opened afresh.
class ChatDatabaseReplacedError : public std::runtime_error {
public:
    explicit ChatDatabaseReplacedError(const std::filesystem::path& database);
};

}  // namespace ostrel
