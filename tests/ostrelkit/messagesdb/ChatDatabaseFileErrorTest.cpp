#include "ostrelkit/messagesdb/ChatDatabaseFileError.h"

#include <gtest/gtest.h>

using ostrel::ChatDatabaseFileError;

// The advice names the files as they are called, also for a database not called chat.db.
TEST(ChatDatabaseFileError, AdviceNamesTheFilesOfTheDatabase)
{
    EXPECT_EQ(ChatDatabaseFileError(ChatDatabaseFileError::Reason::walWithoutShm, "/backup/old.db",
                                    "/backup/old.db-shm")
                  .what(),
              std::string("The Messages database at /backup/old.db cannot be opened: old.db-wal is present without "
                          "old.db-shm in a folder Ostrel may not write; copy old.db-shm too, or make the folder "
                          "writable."));
}
