#pragma once

// The file layer the read-only connections read through, and the open files it keeps.

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::readonlyfiles {

// The log's header: magic, format, page size, checkpoint sequence, two salts, checksum.
// The salts change whenever the log starts again from its beginning.
constexpr size_t logHeaderSize = 32;
constexpr size_t logSaltOffset = 16;

// The index: two copies of its 48-byte header, then the checkpoint record, 136 bytes in
// all. Fields of the header are in this machine's byte order, except the salts, which are
// the log's bytes as they are.
constexpr size_t indexPrefix = 136;
constexpr size_t indexHeaderSize = 48;
constexpr size_t indexIsInit = 12;
constexpr size_t indexLastFrame = 16;
constexpr size_t indexFrameChecksum = 24;
constexpr size_t indexSalts = 32;

// What the log at the database's path looks like: the file, its size and its header.
struct LogState {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::array<unsigned char, logHeaderSize> header{};
    bool sameFile(const LogState& other) const
    {
        return present == other.present && device == other.device && inode == other.inode;
    }
};

// What chat.db-shm says of the log: the salts in the header of its index, which a writer
// changes each time it starts the log again or cuts it to nothing. A log cut and written
// again between two reads can look the same both times (empty); its index cannot.
struct IndexFileMark {
    enum class State { absent, known, unknown };
    State state = State::unknown;
    std::array<unsigned char, 8> salts{};
    // Whether nothing was started again since `before`; never when either is unknown.
    bool continues(const IndexFileMark& before) const
    {
        return state != State::unknown && state == before.state && salts == before.salts;
    }
};

using Regions = std::vector<std::unique_ptr<unsigned char[]>>;

enum class Kind {
    database,   // the platform's file, read only, with its locks
    companion,  // the log or a rollback journal: our own descriptor, read only
    temporary,  // SQLite's own scratch files: a file of this process's memory that no path names
};

// One read from the database file: where, and how much.
struct NotedRead {
    sqlite3_int64 offset = 0;
    int amount = 0;
};

// Called after each read of a database file, with its path, where it read and the bytes it
// gave (none unless set): lets a test stand in for another program writing the file while
// it is read.
using ReadOfTheFile = void (*)(const std::string& path, sqlite3_int64 offset, void* buffer, int amount);
void watchReadsOfTheFile(ReadOfTheFile watch);

// A digest of `size` bytes: equal bytes give equal digests (and different ones, nearly always,
// different digests).
uint64_t digestOf(const void* bytes, size_t size);

// One open file as SQLite sees it: our header, then the platform layer's own file.
struct File {
    sqlite3_file base;  // first, so that SQLite's pointer is ours
    Kind kind = Kind::temporary;
    // The database file: the platform's file, kept just after this header.
    sqlite3_file* real = nullptr;
    // Companion and scratch files: the descriptor, -1 for a log that is not there (it reads
    // as empty); and for the log, the path, to follow a log that another program replaces or
    // makes.
    int fd = -1;
    bool isLog = false;
    std::string path;

    // The database file only: the index of its log, in regions as SQLite asks for them;
    // the log file it was last checked against; and the lock.
    Regions index;
    int regionSize = 0;
    LogState builtFrom;
    IndexFileMark builtUnder;
    bool rebuilding = false;
    bool reading = false;
    int lockFd = -1;
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
    // The reader's lock the read under way holds: its slot (-1: none), whether the read takes
    // nothing from the log, and the salts of the log its mark belongs to.
    int lockSlot = -1;
    bool lockFileOnly = false;
    std::array<unsigned char, 8> lockSalts{};
    // A read that holds no lock notes what it takes from the database file itself, to tell
    // afterwards whether a checkpoint wrote any of it.
    bool notingReads = false;
    std::vector<NotedRead> readsOfTheFile;
};

// The platform's own layer, which this one hands the real work to.
sqlite3_vfs* platform();
// This layer, registered with SQLite on first use.
sqlite3_vfs* registered();

int openForReading(const std::string& path);
void closeDescriptor(int& fd);
// Reads `amount` bytes at `offset`; how many there were, or -1.
ssize_t readAt(int fd, void* buffer, size_t amount, off_t offset);
LogState stateOf(int fd);

// Makes the log file follow the path: another program may have made, removed or replaced
// it since the connection opened it. Only between reads.
void follow(File* log);

// The connection's database file, when it reads through this layer.
File* databaseOf(sqlite3* db);
// The connection's log, once SQLite has opened it.
File* logOf(sqlite3* db);

}  // namespace ostrel::readonlyfiles
