#include "ostrelkit/messagesdb/ChatDatabaseFileError.h"

#include <gtest/gtest.h>

using ostrel::ChatDatabaseFileError;

// The advice names the files as they are called, also for a database not called chat.db.
TEST(ChatDatabaseFileError, AdviceNamesTheFilesOfTheDatabase)
{
    EXPECT_EQ(std::string(ChatDatabaseFileError(ChatDatabaseFileError::Reason::empty, "/backup/old.db", "/backup/old.db")
                              .what()),
              "The Messages database at /backup/old.db is an empty file, as an interrupted copy leaves it; copy "
              "old.db again.");
}
