#pragma once

// Reads back the parts of a stored (uncompressed) ZIP archive, as the document writers make
// it, by walking its local headers; enough for tests to look inside a package.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

inline std::vector<std::pair<std::string, std::string>> storedParts(const std::string& zip)
{
    const auto u16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<std::pair<std::string, std::string>> parts;
    size_t at = 0;
    while (at + 30 <= zip.size() && u32(at) == 0x04034B50) {
        const size_t size = u32(at + 18);
        const size_t nameLength = u16(at + 26);
        parts.emplace_back(zip.substr(at + 30, nameLength), zip.substr(at + 30 + nameLength, size));
        at += 30 + nameLength + size;
    }
    return parts;
}

inline std::string storedPart(const std::string& zip, const std::string& name)
{
    for (auto& [path, data] : storedParts(zip))
        if (path == name)
            return data;
    return "(no part " + name + ")";
}

}  // namespace ostrel::test
