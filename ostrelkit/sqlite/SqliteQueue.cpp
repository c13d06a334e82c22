#include "ostrelkit/sqlite/SqliteQueue.h"

#include <sqlite3.h>

namespace ostrel {

SqliteQueue::Transaction::Transaction(SqliteConnection& connection) : connection_(connection)
{
    // A deferred transaction takes its shared lock (or its snapshot of the write-ahead
    // log) at the first read and keeps it to the end, which is all a reader needs.
    connection_.execute("BEGIN DEFERRED TRANSACTION");
}

void SqliteQueue::Transaction::commit()
{
    connection_.execute("COMMIT TRANSACTION");
}

SqliteQueue::Transaction::~Transaction()
{
    // Reached on an exception from the block, or when COMMIT itself failed: the
    // connection must leave every read with no transaction open.
    if (connection_.inTransaction())
        sqlite3_exec(connection_.handle(), "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
}

}  // namespace ostrel
