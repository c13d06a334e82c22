#pragma once

// Writes to a Messages database file that a model has open, as the Messages application
// would while it runs.

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ostrel::test {

class Sql {
public:
    explicit Sql(const std::filesystem::path& path)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    ~Sql() { sqlite3_close(db_); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

inline void execSql(const std::filesystem::path& path, const std::string& sql)
{
    Sql(path).exec(sql);
}

}  // namespace ostrel::test
