#pragma once

// The private index of a write-ahead log, and whether one still stands for the log as it is.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel::readonlyfiles {

// Indexes built in this process, one for each log file: any connection to the same log
// may take a copy instead of reading the whole log again, when it still holds for the log
// as it is. The regions of an index are small (32 KiB for every 4,096 frames).
struct BuiltIndex {
    dev_t device = 0;
    ino_t inode = 0;
    int regionSize = 0;
    IndexFileMark under;
    std::vector<std::vector<unsigned char>> regions;
};

class BuiltIndexes {
public:
    std::shared_ptr<const BuiltIndex> find(const LogState& log)
    {
        std::lock_guard lock(mutex_);
        const auto found = built_.find({log.device, log.inode});
        return found == built_.end() ? nullptr : found->second;
    }
    void keep(std::shared_ptr<const BuiltIndex> index)
    {
        std::lock_guard lock(mutex_);
        const std::pair<dev_t, ino_t> key{index->device, index->inode};
        // One for each log; logs replaced long ago are let go.
        if (built_.size() >= 8 && !built_.contains(key))
            built_.erase(built_.begin());
        built_[key] = std::move(index);
    }

private:
    std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const BuiltIndex>> built_;
};

BuiltIndexes& builtIndexes();

void copyIndex(const BuiltIndex& from, File* to);
void copyIndex(const File* from, File* to);
const unsigned char* firstRegion(const File* file);
const unsigned char* firstRegion(const BuiltIndex& index);
// The index as SQLite last left it: built (it has a header), and how many frames it holds.
bool indexInitialized(const unsigned char* index);
uint32_t indexFrames(const unsigned char* index);

// Gives `file` an index without frames, so that SQLite takes every page from the database
// file: chat.db-shm's header `shared` with its frames cut to none.
void indexWithoutFrames(File* file, const unsigned char* shared);

// Whether an index still stands for the log as it is, read through `fd`: see the source.
bool holdsFor(const unsigned char* index, const LogState& log, int fd);

// Whether the reads of the database file `reads`, made while the log read through `fd` stood
// as `index` has it, took nothing that a checkpoint wrote there: see the source. False when
// the index does not stand for this log at all (it was started again since).
bool readsSpared(const unsigned char* index, const LogState& log, int fd, const std::vector<NotedRead>& reads);

}  // namespace ostrel::readonlyfiles
