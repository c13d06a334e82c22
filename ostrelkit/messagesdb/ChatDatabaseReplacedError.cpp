/*
 * Puts the database's path into a fixed sentence that tells the user to load the conversations
 * again, for what() to return.
 */
#include "ostrelkit/messagesdb/ChatDatabaseReplacedError.h"

namespace ostrel {

ChatDatabaseReplacedError::ChatDatabaseReplacedError(const std::filesystem::path& database)
    : std::runtime_error("The Messages database at " + database.string() +
                         " was replaced by another one while Ostrel had it open; its conversations must be "
                         "loaded again.")
{
}

}  // namespace ostrel
