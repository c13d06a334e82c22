// typedstream FILE: the values the typedstream decoder reads from a blob, one per line.

#include "tools/kit/Command.h"
#include "tools/kit/Input.h"
#include "tools/kit/Output.h"

#include "typedstream/TypedStreamDecoder.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ostrel::kit {
namespace {

using namespace ostrel::typedstream;

// JSON quoting escapes line breaks, which keeps each value on one output line. The replace handler
// puts U+FFFD in place of invalid UTF-8, where the default would throw.
std::string quoted(const std::string& text)
{
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string describe(const Class& cls)
{
    return cls.name + "(" + std::to_string(cls.version) + ")";
}

// Asks for each kind in turn and prints the first that answers. The suffix keeps number types
// apart: 5 is signed, 5u unsigned, 5f a float and 5d a double.
std::string describe(const Object& object)
{
    if (const auto* text = object.asString())
        return quoted(*text);
    if (const auto* value = object.asSignedInteger())
        return std::to_string(*value);
    if (const auto* value = object.asUnsignedInteger())
        return std::to_string(*value) + "u";
    if (const auto* value = object.asFloat()) {
        std::ostringstream out;
        out << *value << 'f';
        return out.str();
    }
    if (const auto* value = object.asDouble()) {
        std::ostringstream out;
        out << *value << 'd';
        return out.str();
    }
    if (const auto* code = object.asByte()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "byte(%02x)", code->value);
        return buffer;
    }
    if (const auto* bytes = object.asArray()) {
        std::string hex = "bytes(";
        for (const uint8_t byte : *bytes) {
            // Room for two hex digits and the terminator; an empty array prints as bytes().
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%02x", byte);
            hex += buffer;
        }
        return hex + ")";
    }
    // The class is what remains after the tests above and is dereferenced without a check, so a
    // new kind of object needs its own branch before this line.
    return "class " + describe(*object.asClass());
}

// Joins the values with commas, as in [1, 2u]; an empty list prints as [].
std::string describe(const std::vector<Object>& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + describe(values[i]);
    return text + "]";
}

// The kind decides which members are printed: an object shows its class and values, data only its
// values, and a type only the number of its entries.
std::string describe(const Archivable& value)
{
    switch (value.kind) {
    case Archivable::Kind::object:
        return "object " + describe(value.cls) + " " + describe(value.values);
    case Archivable::Kind::data:
        return "data " + describe(value.values);
    case Archivable::Kind::class_:
        return "class " + describe(value.cls);
    case Archivable::Kind::type:
        return "type (" + std::to_string(value.types.size()) + " entries)";
    case Archivable::Kind::placeholder:
        break;
    }
    return "placeholder";
}

int runTypedstream(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    const std::string& path = arguments.positional(0, "FILE");
    // An unreadable file throws here, outside the try block, so exit code 4 is kept for a blob
    // that was read but did not decode.
    const std::vector<uint8_t> blob = readInputFile(path);
    std::vector<Archivable> values;
    try {
        // The whole blob is decoded before anything is printed, so a failure leaves standard
        // output empty.
        values = TypedStreamDecoder::decode(blob);
    } catch (const TypedStreamDecoderError& error) {
        std::cerr << error.what() << '\n';
        return 4;
    }
    for (const auto& value : values)
        std::cout << describe(value) << '\n';
    return 0;
}

const Registration typedstreamRegistration{Command{
    "typedstream", "FILE", "the values decoded from a typedstream archive, one per line (exit 4 when it does not decode)",
    runTypedstream}};

}  // namespace
}  // namespace ostrel::kit
