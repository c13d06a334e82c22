// One read through the read-only layer: the lock around it, the index it reads with, and whether it read one state.

#include "ostrelkit/sqlite/SqliteReadOnlyFiles.h"

#include "ostrelkit/sqlite/SqliteLogIndex.h"
#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"
#include "ostrelkit/sqlite/SqliteReaderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

const char* SqliteReadOnlyFiles::vfsName() { return readonlyfiles::registered()->zName; }

struct SqliteReadOnlyFiles::Read::Held {
    sqlite3* db = nullptr;
    readonlyfiles::File* file = nullptr;
    readonlyfiles::Hold hold = readonlyfiles::Hold::unlockable;
    readonlyfiles::ReaderLock lock;
    // Without the lock: the database file's header as the read began.
    std::optional<readonlyfiles::DatabaseHeader> header;
};

namespace {

using namespace readonlyfiles;

// Which pass over the log its header names: its salts; none while it has no header.
std::optional<std::array<unsigned char, 8>> logPass(const LogState& log)
{
    std::array<unsigned char, logHeaderSize> none{};
    if (!log.present || log.size < static_cast<off_t>(logHeaderSize) || log.header == none)
        return std::nullopt;
    std::array<unsigned char, 8> salts{};
    std::memcpy(salts.data(), log.header.data() + logSaltOffset, salts.size());
    return salts;
}

// Whether a read that held no lock read one state. A checkpoint may have copied frames
// written after the read's state into the database file under it: the read is whole when
// it took from the file no page that such a frame holds (readsSpared), what it took from
// the log is still the log's (it was neither started again nor cut: its salts are the
// index's, and the log is in the pass over it that the read began in), the log at the path
// is the one read, and the database file's header (its change counter among it) is as it
// was. The database's own shared lock, which the connection holds from
// its first read on, keeps a writer from removing the log or leaving write-ahead mode
// meanwhile.
bool unchangedUnder(sqlite3* db, File* file, const DatabaseHeader& header)
{
    const std::optional<DatabaseHeader> now = databaseHeaderOf(file);
    if (!now || *now != header)
        return false;
    const File* log = logOf(db);
    const int fd = log ? log->fd : -1;
    struct stat atPath{};
    const bool there = ::stat((file->path + "-wal").c_str(), &atPath) == 0;
    if (!there && errno != ENOENT)
        return false;
    struct stat open{};
    const bool have = fd >= 0 && ::fstat(fd, &open) == 0;
    if (there != have || (there && (atPath.st_dev != open.st_dev || atPath.st_ino != open.st_ino)))
        return false;
    // The log started again or cut since the index was built shows in its salts (see
    // readsSpared), when the index has frames in it at all.
    const LogState state = stateOf(fd);
    if (!state.sameFile(file->builtFrom))
        return false;
    // The log of another pass over it than the read began with (or one begun since it was
    // empty) may follow one written, copied into the database file and overwritten under
    // the read, of which nothing is left to check the read against.
    if (logPass(state) != logPass(file->builtFrom))
        return false;
    const unsigned char* index = firstRegion(file);
    // An index SQLite never built: nothing was read through the log.
    if (!indexInitialized(index))
        return true;
    return readsSpared(index, state, fd, file->readsOfTheFile);
}

}  // namespace

SqliteReadOnlyFiles::Read::Read(sqlite3* db, sqlite3* sharing)
{
    using namespace readonlyfiles;
    File* file = databaseOf(db);
    if (!file)
        return;
    const File* lender = databaseOf(sharing);
    ReaderLock lock = takeLock(file, lender != file ? lender : nullptr);
    Hold hold = lock.hold;
    if (hold == Hold::unlockable && !inLogMode(file))
        hold = Hold::journalled;
    held_ = new Held{db, file, hold, lock, std::nullopt};
    if (hold == Hold::locked) {
        file->lockSlot = lock.slot;
        file->lockFileOnly = lock.fileOnly;
        file->lockSalts = lock.salts;
    }
    if (hold == Hold::unlockable) {
        held_->header = databaseHeaderOf(file);
        file->readsOfTheFile.clear();
        file->notingReads = true;
        // Nothing tells this read whether the database file changed since the last one (a
        // log cut to nothing, written and copied in between looks as it did, and so does
        // the index kept for it): pages SQLite kept from then are not taken on trust.
        sqlite3_db_release_memory(db);
    }
    try {
        adoptIndex(sharing);
    } catch (...) {
        release();
        throw;
    }
}

void SqliteReadOnlyFiles::Read::release()
{
    using namespace readonlyfiles;
    File* file = held_->file;
    file->reading = false;
    file->notingReads = false;
    file->readsOfTheFile.clear();
    file->readsOfTheFile.shrink_to_fit();
    if (held_->hold == Hold::locked)
        lockSlot(file->lockFd, F_UNLCK, held_->lock.slot);
    file->lockSlot = -1;
    file->lockFileOnly = false;
    delete held_;
    held_ = nullptr;
}

void SqliteReadOnlyFiles::Read::adoptIndex(sqlite3* sharing)
{
    using namespace readonlyfiles;
    sqlite3* db = held_->db;
    File* file = held_->file;
    File* log = logOf(db);
    int fd = -1;
    if (log) {
        follow(log);
        fd = log->fd;
    } else {
        // SQLite opens the log during the read; what is at its path now is what it finds.
        fd = openForReading(file->path + "-wal");
    }
    const LogState now = stateOf(fd);
    const IndexFileMark under = indexFileMark(held_->lock);
    // chat.db-shm's salts tell a log cut to nothing, written and copied in between two reads
    // from one that stayed as it was, which matters only to pages SQLite kept from the
    // earlier read. A read without the lock keeps none, so for it an index stands as long
    // as it holds for the log: at worst it names no frame of a log whose commits are all in
    // the database file by now.
    const auto continues = [&](const IndexFileMark& built) {
        return held_->hold == Hold::unlockable || under.continues(built);
    };
    const File* lender = databaseOf(sharing);
    file->rebuilding = false;
    std::shared_ptr<const BuiltIndex> copy;
    if (held_->lock.fileOnly && held_->lock.index) {
        // The log is copied whole into the database file, which no checkpoint can write
        // while the lock is held; the log itself may be started again under the read, which
        // therefore takes nothing from it.
        indexWithoutFrames(file, held_->lock.index->header.data());
        file->builtUnder = under;
    } else if (lender && lender != file && lender->reading && indexInitialized(firstRegion(lender)) &&
        lender->builtFrom.sameFile(now)) {
        // The lender's read holds the lock since its index was checked: the same state.
        copyIndex(lender, file);
        file->builtUnder = lender->builtUnder;
    } else if (now.sameFile(file->builtFrom) && continues(file->builtUnder) &&
               holdsFor(firstRegion(file), now, fd)) {
        // As it was built: nothing committed since, so nothing copied into the database file
        // beyond what the index has. The index keeps SQLite's pages of earlier reads, so a
        // log that was started again since, or cut, and written and copied in (which may
        // leave it looking as it did), makes it build another.
    } else if (now.present && (copy = builtIndexes().find(now)) && continues(copy->under) &&
               holdsFor(firstRegion(*copy), now, fd)) {
        copyIndex(*copy, file);
        file->builtUnder = copy->under;
    } else {
        // SQLite builds the index again from the log at the read's first page, all under
        // the lock: an index without a header is one to build.
        if (!file->index.empty() && file->index[0])
            std::memset(file->index[0].get(), 0, indexPrefix);
        file->rebuilding = true;
        file->builtUnder = under;
    }
    file->builtFrom = now;
    file->reading = true;
    if (!log && fd >= 0)
        ::close(fd);
}

SqliteReadOnlyFiles::Read::~Read()
{
    if (held_)
        release();
}

bool SqliteReadOnlyFiles::Read::holdsCheckpointsOff() const
{
    return held_ != nullptr && held_->hold == readonlyfiles::Hold::locked && held_->lock.slot == 0;
}

bool SqliteReadOnlyFiles::Read::whole()
{
    using namespace readonlyfiles;
    if (!held_)
        return true;
    // Nothing kept a checkpoint from writing into the database file under the read: it is
    // whole when nothing could have been written there that it did not read.
    if (held_->hold == Hold::unlockable)
        return held_->header && unchangedUnder(held_->db, held_->file, *held_->header);
    // A database put in write-ahead mode before the read took its shared lock may have
    // been read from under a checkpoint.
    if (held_->hold == Hold::journalled && inLogMode(held_->file))
        return false;
    File* file = held_->file;
    const std::string shm = file->path + "-shm";
    struct stat atPath{};
    const bool shmThere = ::stat(shm.c_str(), &atPath) == 0;
    if (held_->hold == Hold::noIndexFile && (shmThere || errno != ENOENT))
        return false;
    if (held_->hold == Hold::locked &&
        (!shmThere || atPath.st_dev != file->lockDevice || atPath.st_ino != file->lockInode))
        return false;
    // A slot with a mark keeps the log from being started again, and checkpoints from
    // copying past the mark, in the log the mark is of, which must be the one read.
    if (held_->hold == Hold::locked && held_->lock.slot > 0) {
        const unsigned char* index = firstRegion(file);
        if (indexFrames(index) > 0 &&
            std::memcmp(index + indexSalts, held_->lock.salts.data(), held_->lock.salts.size()) != 0)
            return false;
    }
    if (const uint32_t frames = indexFrames(firstRegion(file)); frames > 0) {
        // The frames the read may have taken are still the log's: it was not started again.
        const File* log = logOf(held_->db);
        if (!log || log->fd < 0)
            return false;
        const LogState state = stateOf(log->fd);
        if (!state.sameFile(file->builtFrom) || state.size < static_cast<off_t>(logHeaderSize) ||
            std::memcmp(state.header.data() + logSaltOffset, file->index[0].get() + indexSalts, 8) != 0)
            return false;
    }
    if (file->rebuilding && indexInitialized(firstRegion(file)) && file->builtFrom.present) {
        auto keep = std::make_shared<BuiltIndex>();
        keep->device = file->builtFrom.device;
        keep->inode = file->builtFrom.inode;
        keep->regionSize = file->regionSize;
        keep->under = file->builtUnder;
        for (const auto& region : file->index)
            keep->regions.emplace_back(region ? std::vector<unsigned char>(region.get(), region.get() + file->regionSize)
                                              : std::vector<unsigned char>());
        builtIndexes().keep(std::move(keep));
        file->rebuilding = false;
    }
    return true;
}

}  // namespace ostrel
