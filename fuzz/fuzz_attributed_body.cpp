// Any bytes: every reading of an attributed body gives a value or nothing, and the
// operations on a parsed body stay inside its text.

#include "ostrelkit/AttributedBody.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> blob(data, size);
    ostrel::AttributedBody::plainText(blob);
    ostrel::AttributedBody::salvage(blob);
    if (const auto body = ostrel::AttributedBody::parse(blob)) {
        body->objects();
        if (const auto kept = body->removingParts({0, 1}))
            kept->objects();
    }
    return 0;
}
