#pragma once

// The serial queue on which every read of one database runs.

#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteFileStamp.h"
#include "ostrelkit/sqlite/SqliteReadOnlyFiles.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace ostrel {

// A read-only connection behind one mutex: the serial queue on which every read of one
// database runs. Each `read` is one read transaction, so all statements of one block see
// the same committed state of the file, and the transaction ends on every way out of the
// block, exceptions included.
//
// Another program may change the files at the path at any time. One that keeps to SQLite's
// rules (the Messages application) is followed by the reads through their file layer
// (SqliteReadOnlyFiles): a read it went on writing under, in a way that may have mixed two
// states into what the read took, fails with the SqliteChangedError that says the writer
// went on writing. One that does not (a copy written over the files) is seen through the
// database file (SqliteFileStamp): a read that finds another file at the path, or one
// copied over in place, opens it afresh; and a read during which a copy was written over
// it, or that finds it emptied as such a copy begins, fails with the SqliteChangedError
// that says a copy may be under way. Both are of SQLITE_BUSY_SNAPSHOT, which the retry
// rule tries again.
class SqliteQueue {
public:
    // Called, inside the read and before its block, with a connection opened again on a
    // database file replaced or changed outside the log since the last read. It throws to refuse the file: the read fails with its error, and the
    // next read looks again.
    using Changed = std::function<void(SqliteConnection&)>;

    explicit SqliteQueue(const std::filesystem::path& path, Changed changed = {});

    template <class Block>
    auto read(Block&& block) -> std::invoke_result_t<Block&, SqliteConnection&>
    {
        std::lock_guard lock(mutex_);
        SqliteConnection& connection = current();
        Transaction transaction(connection);
        return run(connection, transaction, block);
    }

    // One read transaction on a connection, from construction to `commit` or, on every
    // other way out, to the end of its scope, with the files held still for it (see
    // SqliteReadOnlyFiles::Read). On a companion connection it reads the state its main
    // connection's read sees.
    class Transaction {
    public:
        explicit Transaction(SqliteConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();
        // After the last statement: whether all of it read one state of the files.
        bool whole() { return files_.whole(); }
        // Whether no checkpoint could write the database file during the read.
        bool holdsCheckpointsOff() const { return files_.holdsCheckpointsOff(); }

    private:
        SqliteConnection& connection_;
        SqliteReadOnlyFiles::Read files_;
    };

    // The error of a read during which the program that writes the files went on writing
    // over what it read (a checkpoint that may have written pages it took, the log started
    // again, or chat.db-shm came or went).
    static SqliteChangedError writtenUnderTheRead(const std::filesystem::path& path);
    // The error of a read during which another file was copied over the database.
    static SqliteChangedError copiedUnderTheRead(const std::filesystem::path& path);

private:
    // Runs `block` on `connection` in `transaction`.
    template <class Block>
    auto run(SqliteConnection& connection, Transaction& transaction, Block& block)
        -> std::invoke_result_t<Block&, SqliteConnection&>
    {
        using Result = std::invoke_result_t<Block&, SqliteConnection&>;
        std::exception_ptr failure;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        const SqliteFileStamp atStart = SqliteFileStamp::of(path_, connection.handle());
        try {
            followDatabaseFile(connection, atStart);
            if constexpr (std::is_void_v<Result>)
                block(connection);
            else
                result.emplace(block(connection));
        } catch (...) {
            failure = std::current_exception();
        }
        const bool filesWhole = transaction.whole();
        // Pages the writer's checkpoints wrote into the file meanwhile are the file layer's to
        // judge; another file copied over it makes anything read of it say nothing, and so
        // does any change to the file during a read that held checkpoints off it.
        const SqliteFileStamp::Change change = SqliteFileStamp::of(path_, connection.handle()).since(atStart);
        const bool copied = change == SqliteFileStamp::Change::copied ||
                            (change == SqliteFileStamp::Change::written && transaction.holdsCheckpointsOff());
        if (!failure && filesWhole && !copied) {
            try {
                transaction.commit();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // What a block made of files that changed while it read (an error, or rows) is not
        // reported: that they changed is, and how.
        if (copied)
            throwChanged();
        if (!filesWhole)
            throw writtenUnderTheRead(path_);
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*result);
    }

    // The connection to read through: the open one while the path names its file, else one
    // opened again.
    SqliteConnection& current();
    // Opens the files.
    void open();
    // Inside the read, before its block: a file changed or replaced since the last read is
    // read afresh, once `changed_` accepts it.
    void followDatabaseFile(SqliteConnection& connection, const SqliteFileStamp& now);
    [[noreturn]] void throwChanged() const;

    std::filesystem::path path_;
    Changed changed_;
    std::mutex mutex_;
    std::unique_ptr<SqliteConnection> connection_;
    // The database file as the connection last found it (when it opened, or at its last
    // read); none once a read found a copy written over it since.
    std::optional<SqliteFileStamp> stamp_;
    // The connection was opened again on another file, which `changed_` has yet to accept.
    bool unchecked_ = false;
    uint64_t reopenings_ = 0;
};

}  // namespace ostrel
