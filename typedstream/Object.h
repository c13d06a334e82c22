#pragma once

// The values the typedstream decoder reads for an object's fields.

#include "typedstream/Class.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ostrel::typedstream {

// The character of a type code the decoder does not understand; no stream bytes stand
// behind it.
struct TypeCode {
    uint8_t value = 0;

    bool operator==(const TypeCode&) const = default;
};

// One decoded field value. `bytes` holds the raw bytes of a fixed-size C array; a `Class`
// appears where an object position held a class rather than an instance.
struct Object {
    using Value = std::variant<std::string, int64_t, uint64_t, float, double, TypeCode, std::vector<uint8_t>, Class>;
    Value value;

    const std::string* asString() const { return std::get_if<std::string>(&value); }
    const int64_t* asSignedInteger() const { return std::get_if<int64_t>(&value); }
    const uint64_t* asUnsignedInteger() const { return std::get_if<uint64_t>(&value); }
    const float* asFloat() const { return std::get_if<float>(&value); }
    const double* asDouble() const { return std::get_if<double>(&value); }
    const TypeCode* asByte() const { return std::get_if<TypeCode>(&value); }
    const std::vector<uint8_t>* asArray() const { return std::get_if<std::vector<uint8_t>>(&value); }
    const Class* asClass() const { return std::get_if<Class>(&value); }

    bool operator==(const Object&) const = default;
};

}  // namespace ostrel::typedstream
