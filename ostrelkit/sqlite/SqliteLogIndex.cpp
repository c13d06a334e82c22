// The private index of a write-ahead log, and whether one still stands for the log as it is.

#include "ostrelkit/sqlite/SqliteLogIndex.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>

namespace ostrel::readonlyfiles {
namespace {

unsigned char* ensureRegion(File* file, size_t region, int regionSize)
{
    while (file->index.size() <= region)
        file->index.emplace_back(nullptr);
    auto& slot = file->index[region];
    if (!slot)
        slot = std::make_unique<unsigned char[]>(static_cast<size_t>(regionSize));
    return slot.get();
}

uint32_t nativeWord(const unsigned char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint32_t bigEndianWord(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// The log's running checksum over `bytes` (a multiple of 8), its words in the order the
// log's magic number names.
void checksum(const unsigned char* bytes, size_t size, bool bigEndianWords, uint32_t& s1, uint32_t& s2)
{
    const auto word = [&](size_t at) {
        if (bigEndianWords)
            return bigEndianWord(bytes + at);
        return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
               (uint32_t{bytes[at + 3]} << 24);
    };
    for (size_t at = 0; at + 8 <= size; at += 8) {
        s1 += word(at) + s2;
        s2 += word(at + 4) + s1;
    }
}


// SQLite's regions of the index: 32 KiB each.
constexpr int indexRegionSize = 32768;

}  // namespace

void indexWithoutFrames(File* file, const unsigned char* shared)
{
    if (file->regionSize == 0)
        file->regionSize = indexRegionSize;
    unsigned char* region = ensureRegion(file, 0, file->regionSize);
    std::array<unsigned char, indexHeaderSize> header{};
    std::memcpy(header.data(), shared, header.size());
    // The log's frame count goes where the header has room unused, so that the header
    // differs whenever the log does, and SQLite lets go of the pages it read in another state.
    std::memcpy(header.data() + 4, header.data() + indexLastFrame, 4);
    const uint32_t none = 0;
    std::memcpy(header.data() + indexLastFrame, &none, 4);
    std::memcpy(header.data() + indexLastFrame + 4, &none, 4);  // the database's size: the file's
    header[indexIsInit] = 1;
    // The header's checksum: its first 40 bytes as words of this machine's order.
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    for (size_t at = 0; at < 40; at += 8) {
        s1 += nativeWord(header.data() + at) + s2;
        s2 += nativeWord(header.data() + at + 4) + s1;
    }
    std::memcpy(header.data() + 40, &s1, 4);
    std::memcpy(header.data() + 44, &s2, 4);
    // Both copies, and a checkpoint's record with nothing copied.
    std::memset(region, 0, indexPrefix);
    std::memcpy(region, header.data(), header.size());
    std::memcpy(region + indexHeaderSize, header.data(), header.size());
}

BuiltIndexes& builtIndexes()
{
    static BuiltIndexes indexes;
    return indexes;
}

void copyIndex(const BuiltIndex& from, File* to)
{
    for (size_t region = 0; region < from.regions.size(); ++region)
        if (!from.regions[region].empty())
            std::memcpy(ensureRegion(to, region, from.regionSize), from.regions[region].data(),
                        from.regions[region].size());
    to->regionSize = from.regionSize;
}

void copyIndex(const File* from, File* to)
{
    for (size_t region = 0; region < from->index.size(); ++region)
        if (from->index[region])
            std::memcpy(ensureRegion(to, region, from->regionSize), from->index[region].get(),
                        static_cast<size_t>(from->regionSize));
    to->regionSize = from->regionSize;
}

const unsigned char* firstRegion(const File* file)
{
    return file->index.empty() ? nullptr : file->index[0].get();
}

const unsigned char* firstRegion(const BuiltIndex& index)
{
    return index.regions.empty() || index.regions[0].empty() ? nullptr : index.regions[0].data();
}

// The index as SQLite last left it: built (it has a header), and how many frames it holds.
bool indexInitialized(const unsigned char* index)
{
    return index && index[indexIsInit] != 0;
}

uint32_t indexFrames(const unsigned char* index)
{
    return indexInitialized(index) ? nativeWord(index + indexLastFrame) : 0;
}

// Whether an index still stands for the log as it is: the log was not started again since
// (its salts are the index's), and no transaction was committed after the index's last
// frame. Only a commit after it can have been copied into the database file by a
// checkpoint, so a read under the lock with this index sees one state. Frames after the
// last one are checked as SQLite checks them when it builds an index; usually the first
// one is a leftover of an earlier pass over the log and ends the check at once.
namespace {

// Walks the frames that follow the index's last one for as long as they continue the log
// (its salts, and the running checksum from that frame on), as SQLite checks them when it
// builds an index: `frame` gets each one's page number, for the last frame of a commit the
// database's size in pages after it (else 0), and its page's image, and may stop the walk
// by returning false. Nothing
// when the index does not stand for this log at all (it was started again since).
template <class Frame>
std::optional<bool> walkLaterFrames(const unsigned char* index, const LogState& log, int fd, Frame&& frame)
{
    if (!indexInitialized(index))
        return std::nullopt;
    const uint32_t frames = indexFrames(index);
    const unsigned char* header = log.header.data();
    const uint32_t magic = bigEndianWord(header);
    const uint32_t pageSize = bigEndianWord(header + 8);
    const bool validHeader = log.present && log.size >= static_cast<off_t>(logHeaderSize) &&
                             (magic & 0xfffffffe) == 0x377f0682 && pageSize >= 512 && pageSize <= 65536 &&
                             (pageSize & (pageSize - 1)) == 0;
    // A log without a valid header holds nothing SQLite would read.
    if (!validHeader)
        return frames == 0 ? std::optional<bool>(true) : std::nullopt;
    if (frames > 0 && std::memcmp(header + logSaltOffset, index + indexSalts, 8) != 0)
        return std::nullopt;
    const size_t frameSize = 24 + pageSize;
    // A log cut short (a copy that stopped part way, a truncating tool) no longer holds the
    // frames the index points at: SQLite would read past its end.
    if (log.size < static_cast<off_t>(logHeaderSize) + static_cast<off_t>(frames) * static_cast<off_t>(frameSize))
        return std::nullopt;
    const bool bigEndianWords = (magic & 1) != 0;
    uint32_t s1 = frames > 0 ? nativeWord(index + indexFrameChecksum) : bigEndianWord(header + 24);
    uint32_t s2 = frames > 0 ? nativeWord(index + indexFrameChecksum + 4) : bigEndianWord(header + 28);
    std::vector<unsigned char> bytes(frameSize);
    for (off_t offset = static_cast<off_t>(logHeaderSize) + static_cast<off_t>(frames) * static_cast<off_t>(frameSize);;
         offset += static_cast<off_t>(frameSize)) {
        if (fd < 0 || readAt(fd, bytes.data(), frameSize, offset) != static_cast<ssize_t>(frameSize))
            return true;
        if (std::memcmp(bytes.data() + 8, header + logSaltOffset, 8) != 0)
            return true;
        checksum(bytes.data(), 8, bigEndianWords, s1, s2);
        checksum(bytes.data() + 24, pageSize, bigEndianWords, s1, s2);
        if (s1 != bigEndianWord(bytes.data() + 16) || s2 != bigEndianWord(bytes.data() + 20))
            return true;
        if (!frame(bigEndianWord(bytes.data()), bigEndianWord(bytes.data() + 4), bytes.data() + 24))
            return false;
    }
}

}  // namespace

// Whether an index still stands for the log as it is: the log was not started again since
// (its salts are the index's), and no transaction was committed after the index's last
// frame. Only a commit after it can have been copied into the database file by a
// checkpoint, so a read under the lock with this index sees one state. Frames after the
// last one are checked as SQLite checks them when it builds an index; usually the first
// one is a leftover of an earlier pass over the log and ends the check at once.
bool holdsFor(const unsigned char* index, const LogState& log, int fd)
{
    const std::optional<bool> walked = walkLaterFrames(index, log, fd, [](uint32_t, uint32_t sizeAfter, const unsigned char*) {
        return sizeAfter == 0;  // a commit ends it
    });
    return walked.value_or(false);
}

// A checkpoint copies frames of the log into the database file, so a page of the file holds,
// at any moment of a read, what it held in the read's state, the image of a frame written
// after the index's last one, or, while a checkpoint writes it, a mix of the two that is
// neither. Nothing a read took from the file can tell which it got: a read whose page a
// later frame holds is taken as written under the read (and so is one that spans pages).
// A commit that leaves the database shorter than the pages the read took can have cut the
// file under it.
bool readsSpared(const unsigned char* index, const LogState& log, int fd, const std::vector<NotedRead>& reads)
{
    const uint32_t pageSize = bigEndianWord(log.header.data() + 8);
    std::set<uint32_t> pagesRead;
    uint32_t lastPage = 0;
    if (pageSize != 0) {
        for (const NotedRead& read : reads) {
            if (read.amount <= 0)
                continue;
            const auto first = static_cast<uint32_t>(read.offset / pageSize + 1);
            const auto last = static_cast<uint32_t>((read.offset + read.amount - 1) / pageSize + 1);
            lastPage = std::max(lastPage, last);
            for (uint32_t page = first; page <= last; ++page)
                pagesRead.insert(page);
        }
    }
    int frames = 0;
    const std::optional<bool> walked =
        walkLaterFrames(index, log, fd, [&](uint32_t page, uint32_t sizeAfter, const unsigned char*) {
            ++frames;
            if (sizeAfter != 0 && sizeAfter < lastPage)
                return false;
            return !pagesRead.contains(page);
        });
    // A log whose header begins a pass over it that has not written its first frame yet, its
    // frames still those of the pass before: that pass may have been copied into the
    // database file under the read, and is gone.
    if (indexFrames(index) == 0 && frames == 0 && log.size > static_cast<off_t>(logHeaderSize))
        return false;
    return walked.value_or(false);
}

}  // namespace ostrel::readonlyfiles
