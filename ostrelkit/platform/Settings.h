#pragma once

// The interface of the user's settings: values under dotted keys.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The user's settings: values under dotted keys ("redaction.anchors.v2"). The application
// keeps them in its configuration file; tests use MemorySettings. A value read back with
// another type than it was stored with reads as nothing.
class Settings {
public:
    using Data = std::vector<uint8_t>;

    virtual ~Settings() = default;

    virtual bool contains(std::string_view key) const = 0;
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual std::optional<bool> boolean(std::string_view key) const = 0;
    virtual std::optional<Data> data(std::string_view key) const = 0;

    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void setBoolean(std::string_view key, bool value) = 0;
    virtual void setData(std::string_view key, const Data& value) = 0;
    virtual void remove(std::string_view key) = 0;
};

}  // namespace ostrel
