/*
 * Builds the tagged values that make up a decoded archive. Each maker starts from a default value,
 * a placeholder, then sets the kind and fills the one field that this kind uses. The remaining
 * fields keep their defaults, and the defaulted equality counts on that, because it compares every
 * field whatever the kind.
 */
#include "ostrelkit/archives/ArchiveValue.h"

namespace ostrel {

ArchiveValue ArchiveValue::string(std::string text)
{
    ArchiveValue value;
    value.kind = Kind::string;
    value.text = std::move(text);
    return value;
}

ArchiveValue ArchiveValue::url(std::string absoluteString)
{
    ArchiveValue value;
    value.kind = Kind::url;
    // A url shares the text field with strings, so only the kind tells them apart and asString()
    // returns null here.
    value.text = std::move(absoluteString);
    return value;
}

ArchiveValue ArchiveValue::ofInteger(int64_t integer)
{
    ArchiveValue value;
    value.kind = Kind::integer;
    value.integer = integer;
    return value;
}

ArchiveValue ArchiveValue::ofReal(double real)
{
    ArchiveValue value;
    value.kind = Kind::real;
    value.real = real;
    return value;
}

ArchiveValue ArchiveValue::ofBoolean(bool boolean)
{
    ArchiveValue value;
    value.kind = Kind::boolean;
    value.boolean = boolean;
    return value;
}

ArchiveValue ArchiveValue::data(std::vector<uint8_t> bytes)
{
    ArchiveValue value;
    value.kind = Kind::data;
    value.bytes = std::move(bytes);
    return value;
}

ArchiveValue ArchiveValue::ofArray(Array values)
{
    ArchiveValue value;
    value.kind = Kind::array;
    value.array = std::move(values);
    return value;
}

ArchiveValue ArchiveValue::ofDictionary(Dictionary entries)
{
    ArchiveValue value;
    value.kind = Kind::dictionary;
    value.dictionary = std::move(entries);
    return value;
}

}  // namespace ostrel
