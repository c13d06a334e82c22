#pragma once

// The serial queue on which every read of one database runs.

#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/sqlite/SqliteFileStamp.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace ostrel {

// A read-only connection behind one mutex: the serial queue on which every read of one
// database runs. Each `read` is one read transaction, so all statements of one block see
// the same committed state of the file, and the transaction ends on every way out of the
// block, exceptions included.
//
// Another program may change the files at the path at any time, following SQLite's rules
// or not (a copy written over them). A connection sees the state its files had when it was
// opened, so a read that finds them changed since opens them again first; and a read
// during which they changed in a way that may have mixed two states, or that finds the
// database emptied as a copy written over it begins, fails with an SqliteError of
// SQLITE_BUSY_SNAPSHOT that says so, which the retry rule tries again.
class SqliteQueue {
public:
    // Called with a connection opened again because the files changed, before any block
    // reads through it. It throws to refuse the files: the read fails with its error, and
    // the next read looks at the files again.
    using Reopened = std::function<void(SqliteConnection&)>;

    explicit SqliteQueue(const std::filesystem::path& path, Reopened reopened = {});

    template <class Block>
    auto read(Block&& block) -> std::invoke_result_t<Block&, SqliteConnection&>
    {
        using Result = std::invoke_result_t<Block&, SqliteConnection&>;
        std::lock_guard lock(mutex_);
        SqliteConnection& connection = current();
        const SqliteFileStamp stampAtStart = stamp_;
        std::exception_ptr failure;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        try {
            Transaction transaction(connection);
            if constexpr (std::is_void_v<Result>)
                block(connection);
            else
                result.emplace(block(connection));
            transaction.commit();
        } catch (...) {
            failure = std::current_exception();
        }
        // What a block made of a file copied over while it read (an error, or rows) is
        // not reported: that the file changed is.
        throwIfTorn(stampAtStart);
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*result);
    }

    // One read transaction on a connection, from construction to `commit` or, on every
    // other way out, to the end of its scope.
    class Transaction {
    public:
        explicit Transaction(SqliteConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        SqliteConnection& connection_;
    };

private:
    // The connection to read through: the open one while the files are as it found them,
    // else one opened again.
    SqliteConnection& current();
    // Opens the files, noting what they look like.
    void open();
    void throwIfTorn(const SqliteFileStamp& before) const;
    [[noreturn]] void throwChanged() const;

    std::filesystem::path path_;
    Reopened reopened_;
    std::mutex mutex_;
    std::unique_ptr<SqliteConnection> connection_;
    SqliteFileStamp stamp_;
    // The files changed while the connection was being opened: it may hold either state.
    bool stale_ = false;
    uint64_t reopenings_ = 0;
};

}  // namespace ostrel
