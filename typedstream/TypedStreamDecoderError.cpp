/*
 * Builds the decoder's errors, one factory function per kind, each pairing the kind with its
 * finished sentence. The constructor is private, so callers go through these functions. Only
 * outOfBounds and invalidPointer also store the numbers behind their text; for the other kinds
 * those fields stay 0.
 */
#include "typedstream/TypedStreamDecoderError.h"

#include <cstdio>

namespace ostrel::typedstream {
namespace {

std::string hex(int64_t value)
{
    char buffer[24];
    if (value < 0)
        std::snprintf(buffer, sizeof buffer, "-%llx", static_cast<unsigned long long>(-(value + 1)) + 1);
    else
        std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace

TypedStreamDecoderError TypedStreamDecoderError::outOfBounds(int64_t index, int64_t length)
{
    // An index of 26 in a blob of 16 bytes reads "Index 1a is outside of range 10!".
    TypedStreamDecoderError error(Kind::outOfBounds, "Index " + hex(index) + " is outside of range " + hex(length) + "!");
    error.index_ = index;
    error.length_ = length;
    return error;
}

TypedStreamDecoderError TypedStreamDecoderError::sliceError(const std::string& description)
{
    return {Kind::sliceError, "Unable to slice source stream: " + description};
}

TypedStreamDecoderError TypedStreamDecoderError::stringParseError()
{
    // The default description of an error of domain "Invalid UTF-8", code 0.
    return {Kind::stringParseError,
            "Failed to parse string: The operation couldn\u2019t be completed. (Invalid UTF-8 error 0.)"};
}

TypedStreamDecoderError TypedStreamDecoderError::invalidPointer(uint8_t byte)
{
    TypedStreamDecoderError error(Kind::invalidPointer, "Failed to parse pointer: " + hex(byte));
    error.byte_ = byte;
    return error;
}

TypedStreamDecoderError TypedStreamDecoderError::invalidHeader()
{
    return {Kind::invalidHeader, "Invalid typedstream header!"};
}

TypedStreamDecoderError TypedStreamDecoderError::invalidArray()
{
    return {Kind::invalidArray, "Failed to parse array data"};
}

TypedStreamDecoderError TypedStreamDecoderError::tooComplex()
{
    return {Kind::tooComplex, "Archive is nested too deeply or repeats too much to decode!"};
}

}  // namespace ostrel::typedstream
