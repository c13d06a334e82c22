#pragma once

// Lookups of one member of a decoded JSON object that never throw: a missing member, a
// value that is not an object, or a member of another type all read as absent.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace ostrel {

inline const nlohmann::json* jsonMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

inline std::optional<std::string> stringMember(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = jsonMember(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

}  // namespace ostrel
