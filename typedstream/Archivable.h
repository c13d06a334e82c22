#pragma once

// The entries of the typedstream decoder's object table and result list.

#include "typedstream/Class.h"
#include "typedstream/Object.h"
#include "typedstream/Type.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::typedstream {

// One entry of the decoder's object table and of its result list: an object with the
// field values read for it, values that belong to no object, one class of a class chain,
// an embedded type list, or the slot of an object still to come.
struct Archivable {
    enum class Kind : uint8_t { object, data, class_, type, placeholder };

    Kind kind = Kind::placeholder;
    Class cls;                   // object, class_
    std::vector<Object> values;  // object (its fields), data
    std::vector<Type> types;     // type

    static Archivable object(Class cls, std::vector<Object> fields) { return {Kind::object, std::move(cls), std::move(fields), {}}; }
    static Archivable data(std::vector<Object> values) { return {Kind::data, {}, std::move(values), {}}; }
    static Archivable ofClass(Class cls) { return {Kind::class_, std::move(cls), {}, {}}; }
    static Archivable type(std::vector<Type> types) { return {Kind::type, {}, {}, std::move(types)}; }
    static Archivable placeholder() { return {}; }

    // The text of an NSString or NSMutableString object, unless it looks like an
    // attribute name or class name rather than message text.
    std::optional<std::string> stringValue() const;
    // The value of an NSNumber object holding a signed integer or a double.
    std::optional<int64_t> integerValue() const;
    std::optional<double> doubleValue() const;

    bool operator==(const Archivable&) const = default;
};

}  // namespace ostrel::typedstream
