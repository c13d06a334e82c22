#pragma once

// vCard 3.0 contact files (RFC 2426): the contacts that go with a sample database.

#include "tools/sampledb/Fixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::sample {

struct ContactCard {
    struct Entry {
        std::string type;   // the TYPE parameter, e.g. "CELL,VOICE" or "INTERNET,HOME"
        std::string value;
    };
    std::string givenName;
    std::string familyName;
    std::optional<std::string> organization;
    std::vector<Entry> phones;
    std::vector<Entry> emails;
    std::optional<Blob> jpegPhoto;
};

// The file's text: CRLF line ends, text values escaped, lines folded at 75 octets.
std::string vcardText(const std::vector<ContactCard>& cards);

// One content line folded as vCard requires: at most 75 octets per physical line, each
// continuation starting with one space, never splitting a UTF-8 character.
std::string foldLine(std::string_view line);

std::string base64(const Blob& bytes);

// Writes a new file; an existing file at `path` is an error and is left untouched.
void writeNewFile(const std::filesystem::path& path, std::string_view content);

}  // namespace ostrel::sample
