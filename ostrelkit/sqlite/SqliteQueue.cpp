#include "ostrelkit/sqlite/SqliteQueue.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace ostrel {

SqliteQueue::SqliteQueue(const std::filesystem::path& path, Reopened reopened)
    : path_(path), reopened_(std::move(reopened))
{
    open();
}

void SqliteQueue::open()
{
    const SqliteFileStamp found = SqliteFileStamp::of(path_);
    // SQLite reads an empty file as an empty database, without a table; what is there is
    // a copy written over the file that has only begun.
    if (connection_ && found.database.present && found.database.size == 0)
        throwChanged();
    auto opened = std::make_unique<SqliteConnection>(SqliteConnection::openReadOnly(path_));
    SqliteFileStamp stamp = SqliteFileStamp::of(path_, opened->handle());
    if (connection_) {
        opened->setReopenings(reopenings_ + 1);
        if (reopened_)
            reopened_(*opened);
        ++reopenings_;
    }
    connection_ = std::move(opened);
    stale_ = !stamp.sameFiles(found);
    stamp_ = std::move(stamp);
}

SqliteConnection& SqliteQueue::current()
{
    if (stale_ || SqliteFileStamp::of(path_, connection_->handle()) != stamp_)
        open();
    return *connection_;
}

void SqliteQueue::throwIfTorn(const SqliteFileStamp& before) const
{
    if (SqliteFileStamp::of(path_, connection_->handle()).tornSince(before))
        throwChanged();
}

void SqliteQueue::throwChanged() const
{
    throw SqliteError(SQLITE_BUSY_SNAPSHOT, "The Messages database at " + path_.string() +
                                                " changed while it was being read; if it is being copied, try "
                                                "again when the copy has finished.");
}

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
