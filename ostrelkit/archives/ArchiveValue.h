#pragma once

// The values a keyed archive decodes to, as app-message payloads hold them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One value decoded from a keyed archive: the property-list kinds an app-message
// payload holds, plus the blank stand-in for objects whose content is never read.
struct ArchiveValue {
    enum class Kind : uint8_t { string, integer, real, boolean, data, url, array, dictionary, placeholder };
    using Array = std::vector<ArchiveValue>;
    using Dictionary = std::map<std::string, ArchiveValue>;

    Kind kind = Kind::placeholder;
    std::string text;  // string, and the absolute string of a url
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<uint8_t> bytes;
    Array array;
    Dictionary dictionary;

    static ArchiveValue string(std::string text);
    static ArchiveValue url(std::string absoluteString);
    static ArchiveValue ofInteger(int64_t value);
    static ArchiveValue ofReal(double value);
    static ArchiveValue ofBoolean(bool value);
    static ArchiveValue data(std::vector<uint8_t> bytes);
    static ArchiveValue ofArray(Array values);
    static ArchiveValue ofDictionary(Dictionary entries);
    static ArchiveValue placeholder() { return {}; }

    // The string of a string value, else nothing.
    const std::string* asString() const { return kind == Kind::string ? &text : nullptr; }
    const Dictionary* asDictionary() const { return kind == Kind::dictionary ? &dictionary : nullptr; }

    bool operator==(const ArchiveValue&) const = default;
};

}  // namespace ostrel
