#pragma once

// The error for a typedstream blob that did not decode.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ostrel::typedstream {

// Why a typedstream blob did not decode; `what()` is the sentence. Numbers in the
// sentences are lower-case hexadecimal without a prefix.
class TypedStreamDecoderError : public std::runtime_error {
public:
    enum class Kind : uint8_t {
        outOfBounds,
        sliceError,
        stringParseError,
        invalidPointer,
        invalidHeader,
        invalidArray,
        // A hostile blob whose nesting or whose copies of referenced values would grow
        // without bound; real archives stay far below the limits.
        tooComplex,
    };

    static TypedStreamDecoderError outOfBounds(int64_t index, int64_t length);
    static TypedStreamDecoderError sliceError(const std::string& description);
    static TypedStreamDecoderError stringParseError();
    static TypedStreamDecoderError invalidPointer(uint8_t byte);
    static TypedStreamDecoderError invalidHeader();
    static TypedStreamDecoderError invalidArray();
    static TypedStreamDecoderError tooComplex();

    Kind kind() const { return kind_; }
    int64_t index() const { return index_; }
    int64_t length() const { return length_; }
    uint8_t byte() const { return byte_; }
    std::string errorDescription() const { return what(); }

private:
    TypedStreamDecoderError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}

    Kind kind_;
    int64_t index_ = 0;
    int64_t length_ = 0;
    uint8_t byte_ = 0;
};

}  // namespace ostrel::typedstream
