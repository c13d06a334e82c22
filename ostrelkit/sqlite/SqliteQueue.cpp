#include "ostrelkit/sqlite/SqliteQueue.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace ostrel {

SqliteQueue::SqliteQueue(const std::filesystem::path& path, Changed changed)
    : path_(path), changed_(std::move(changed))
{
    open();
}

void SqliteQueue::open()
{
    auto opened = std::make_unique<SqliteConnection>(SqliteConnection::openReadOnly(path_));
    if (connection_) {
        opened->setReopenings(reopenings_ + 1);
        ++reopenings_;
        unchecked_ = true;
    }
    connection_ = std::move(opened);
    // What the connection has read (its schema at least) belongs to the file as it is now.
    stamp_ = SqliteFileStamp::of(path_, connection_->handle());
}

SqliteConnection& SqliteQueue::current()
{
    // The connection goes on reading the file it opened; another one at the path (a copy
    // renamed over it, or written after the old one was removed) is opened afresh, and so
    // is the same file written outside the log since the connection last read it (a copy
    // written over it): SQLite would go on with the schema and the pages it read before,
    // which need not be the new file's even where its header says nothing changed. The
    // writer's own checkpoints also write the file in place; between two reads nothing
    // tells them from a copy written over a file in write-ahead mode beside its log, so a
    // file written at all is opened afresh.
    int moved = 0;
    if (sqlite3_file_control(connection_->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved ||
        !stamp_ || SqliteFileStamp::of(path_, connection_->handle()) != *stamp_)
        open();
    return *connection_;
}

void SqliteQueue::followDatabaseFile(SqliteConnection& connection, const SqliteFileStamp& now)
{
    // SQLite reads an empty file as an empty database, without a table; what is there is
    // a copy written over the file that has only begun.
    if (now.present && now.size == 0)
        throwChanged();
    if (stamp_ && now.since(*stamp_) == SqliteFileStamp::Change::written) {
        stamp_ = now;
    } else if (stamp_ != now) {
        // Copied over since the connection was looked at: the next read opens it afresh.
        stamp_.reset();
        throwChanged();
    }
    if (unchecked_ && changed_)
        changed_(connection);
    unchecked_ = false;
}

SqliteChangedError SqliteQueue::writtenUnderTheRead(const std::filesystem::path& path)
{
    return SqliteChangedError(SqliteChangedError::By::writer,
                              "The Messages database at " + path.string() +
                                  " changed while it was being read, as the program that writes it went on writing; "
                                  "try again in a moment.");
}

SqliteChangedError SqliteQueue::copiedUnderTheRead(const std::filesystem::path& path)
{
    return SqliteChangedError(SqliteChangedError::By::copy,
                              "The Messages database at " + path.string() +
                                  " changed while it was being read; if it is being copied, try again when the copy "
                                  "has finished.");
}

void SqliteQueue::throwChanged() const
{
    throw copiedUnderTheRead(path_);
}

SqliteQueue::Transaction::Transaction(SqliteConnection& connection)
    : connection_(connection),
      files_(connection.handle(), connection.sharing() ? connection.sharing()->handle() : nullptr)
{
    // A companion reads its connection's state of the files, whose database file may have
    // been written over since the companion last read it: it keeps none of its pages.
    if (connection.sharing())
        sqlite3_db_release_memory(connection.handle());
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
