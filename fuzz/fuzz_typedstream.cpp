// Any bytes: the decoder returns values or throws its own error, nothing else.

#include "typedstream/TypedStreamDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        ostrel::typedstream::TypedStreamDecoder::decode(std::span<const uint8_t>(data, size));
    } catch (const ostrel::typedstream::TypedStreamDecoderError&) {
    }
    return 0;
}
