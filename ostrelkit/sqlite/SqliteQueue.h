#pragma once

// The serial queue on which every read of one database runs.

#include "ostrelkit/sqlite/SqliteConnection.h"

#include <filesystem>
#include <mutex>
#include <type_traits>

namespace ostrel {

// A read-only connection behind one mutex: the serial queue on which every read of one
// database runs. Each `read` is one read transaction, so all statements of one block see
// the same committed state of the file, and the transaction ends on every way out of the
// block, exceptions included.
class SqliteQueue {
public:
    explicit SqliteQueue(const std::filesystem::path& path) : connection_(SqliteConnection::openReadOnly(path)) {}

    template <class Block>
    auto read(Block&& block) -> std::invoke_result_t<Block&, SqliteConnection&>
    {
        std::lock_guard lock(mutex_);
        Transaction transaction(connection_);
        if constexpr (std::is_void_v<std::invoke_result_t<Block&, SqliteConnection&>>) {
            block(connection_);
            transaction.commit();
        } else {
            auto result = block(connection_);
            transaction.commit();
            return result;
        }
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
    std::mutex mutex_;
    SqliteConnection connection_;
};

}  // namespace ostrel
