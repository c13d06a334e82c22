/*
 * Collects named parts in memory and writes them as a ZIP archive, uncompressed and without ZIP64.
 * Adding a part takes its checksum; assembling the archive first checks all sizes against what the
 * header fields can hold. Then come the local headers, each followed by its data, the directory
 * that points back at them, and the end record. The casts to 16 and 32 bits during assembly rely
 * on that check having passed.
 */
#include "ostrelkit/documents/OOXMLPackage.h"

#include <zlib.h>

#include <algorithm>

namespace ostrel {
namespace {

// This and the next constant are the first values too large for a 32-bit and a 16-bit field, so
// the checks against them use >=.
constexpr uint64_t fourGiB = uint64_t{1} << 32;
constexpr uint64_t sixteenBitLimit = uint64_t{1} << 16;
// The sizes of the three records without their variable parts; a part's name is counted
// separately.
constexpr uint64_t localHeaderSize = 30;
constexpr uint64_t centralHeaderSize = 46;
constexpr uint64_t endRecordSize = 22;
constexpr uint16_t versionNeeded = 20;
// A DOS date holds the years since 1980 from bit 9 up, the month from bit 5 and the day in the low
// five bits: 0, 1 and 1 give 0x0021. With a fixed date, the same parts in the same order give the
// same bytes.
constexpr uint16_t dosDate19800101 = 0x0021;

// ZIP fields are little-endian; writing byte by byte gives that order on any machine, so 0x0021
// becomes 21 00.
void le16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void le32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The fields a local header and a central header share, from "version needed" on.
void commonFields(std::string& out, uint32_t crc, uint32_t size, uint16_t nameLength)
{
    le16(out, versionNeeded);
    le16(out, 0);  // flags: no data descriptor, names not marked UTF-8
    le16(out, 0);  // stored
    le16(out, 0);  // 00:00:00
    le16(out, dosDate19800101);
    le32(out, crc);
    // Both sizes are equal because the data is stored as it is.
    le32(out, size);  // compressed
    le32(out, size);  // uncompressed
    le16(out, nameLength);
    le16(out, 0);  // extra field
}

}  // namespace

void OOXMLPackage::add(std::string path, std::string data)
{
    // Taken before the data is moved into the entry.
    const uint32_t checksum = crc32(data);
    entries_.push_back({std::move(path), std::move(data), checksum});
}

uint32_t OOXMLPackage::crc32(std::string_view data)
{
    // The variant with a `z_size_t` length; plain `crc32` takes a `uInt`, which would cut the
    // length of a very large part.
    return static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<z_size_t>(data.size())));
}

// Works on sizes alone, so the limits can be checked without holding gigabytes of data. The answer
// is the sentence for the user, or nothing when the archive can be written.
std::optional<std::string> OOXMLPackage::limitProblem(std::span<const EntrySize> entries)
{
    if (entries.size() >= sixteenBitLimit)
        return "The file would hold 65,536 parts or more, more than a ZIP archive without ZIP64 can list.";
    uint64_t offset = 0;
    uint64_t directory = 0;
    for (const EntrySize& entry : entries) {
        if (entry.nameBytes >= sixteenBitLimit)
            return "A part name of 65,536 bytes or more cannot be written in a ZIP archive without ZIP64.";
        if (entry.dataBytes >= fourGiB)
            return "A part of the file would be 4 GiB or larger, more than a ZIP archive without ZIP64 can hold.";
        // At this point `offset` is where this part's local header would start, a position the
        // directory stores in 32 bits. Checking before each addition also keeps the 64-bit sum far
        // from overflowing.
        if (offset >= fourGiB)
            return "The file would be 4 GiB or larger, more than a ZIP archive without ZIP64 can hold.";
        offset += localHeaderSize + entry.nameBytes + entry.dataBytes;
        directory += centralHeaderSize + entry.nameBytes;
    }
    // The directory's offset and size are 32-bit fields of the end record.
    if (offset >= fourGiB || directory >= fourGiB)
        return "The file would be 4 GiB or larger, more than a ZIP archive without ZIP64 can hold.";
    return std::nullopt;
}

DocumentBytes OOXMLPackage::data() const
{
    std::vector<EntrySize> sizes;
    sizes.reserve(entries_.size());
    uint64_t total = endRecordSize;
    for (const Entry& entry : entries_) {
        sizes.push_back({entry.path.size(), entry.data.size()});
        // The name counts twice because it stands in both the local header and the directory. A
        // part of 100 bytes named "a.xml" takes 30 + 46 + 10 + 100 = 186, and with the end record
        // the file has 208.
        total += localHeaderSize + centralHeaderSize + 2 * entry.path.size() + entry.data.size();
    }
    if (auto problem = limitProblem(sizes))
        return DocumentBytes::failure(std::move(*problem));

    std::string out;
    out.reserve(static_cast<size_t>(total));
    std::vector<uint32_t> offsets;
    offsets.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        // Noted before the header is written, as the directory must point at the header and not at
        // the data. After the part above, the next one starts at 135.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        le32(out, 0x04034B50);
        commonFields(out, entry.crc32, static_cast<uint32_t>(entry.data.size()),
                     static_cast<uint16_t>(entry.path.size()));
        out += entry.path;
        out += entry.data;
    }

    std::string directory;
    directory.reserve(static_cast<size_t>(total) - out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        le32(directory, 0x02014B50);
        le16(directory, versionNeeded);  // made by: version 2.0, high byte 0 (MS-DOS attributes)
        commonFields(directory, entry.crc32, static_cast<uint32_t>(entry.data.size()),
                     static_cast<uint16_t>(entry.path.size()));
        le16(directory, 0);  // comment
        le16(directory, 0);  // disk number start
        le16(directory, 0);  // internal attributes
        le32(directory, 0);  // external attributes
        le32(directory, offsets[i]);
        directory += entry.path;
    }

    // Must be read before the directory is appended, while the size of `out` is still the
    // directory's start.
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    le32(out, 0x06054B50);
    le16(out, 0);  // this disk
    le16(out, 0);  // the directory's disk
    // The entries on this disk and the entries in total, the same number for an archive in one
    // piece.
    le16(out, static_cast<uint16_t>(entries_.size()));
    le16(out, static_cast<uint16_t>(entries_.size()));
    le32(out, static_cast<uint32_t>(directory.size()));
    le32(out, directoryOffset);
    le16(out, 0);  // comment
    return DocumentBytes::of(std::move(out));
}

}  // namespace ostrel
