#pragma once

// The ZIP archive of an Office Open XML file, made in memory from an ordered list of parts:
// every part stored uncompressed with fixed header values (dated 1980-01-01 00:00), so the
// same parts always give the same bytes. No ZIP64 records are written; entries beyond what
// the plain format can hold are refused with a reason instead of wrapping.

#include "ostrelkit/documents/DocumentBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class OOXMLPackage {
public:
    // What the format's limits look at in one entry.
    struct EntrySize {
        uint64_t nameBytes = 0;
        uint64_t dataBytes = 0;
    };

    // Appends a part: a relative name with forward slashes, and its bytes. The checksum is
    // taken at once.
    void add(std::string path, std::string data);

    // The whole archive: the local headers with the parts in order, the central directory
    // and the end record; or why these parts do not fit the format.
    DocumentBytes data() const;

    // Why entries of these sizes, in this order, cannot be written without ZIP64: a part of
    // 4 GiB or more, a header or the directory at or past 4 GiB, a name of 65,536 bytes or
    // more, 65,536 entries or more. Nothing when they fit.
    static std::optional<std::string> limitProblem(std::span<const EntrySize> entries);

    // zlib's CRC-32 (initial value 0), the ZIP checksum; 0 for no bytes.
    static uint32_t crc32(std::string_view data);

private:
    struct Entry {
        std::string path;
        std::string data;
        uint32_t crc32 = 0;
    };

    std::vector<Entry> entries_;
};

}  // namespace ostrel
