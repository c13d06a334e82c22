// Any bytes: every reading of an attributed body gives a value or nothing, the operations
// on a parsed body stay inside its text, the scan's UTF-8 text is its UTF-16 text, and the
// UTF-8 reading gives the text and the objects of the UTF-16 one.

#include "ostrelkit/archives/AttributedBody.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> blob(data, size);
    const auto utf16 = ostrel::AttributedBody::plainText(blob);
    const auto utf8 = ostrel::AttributedBody::plainTextUtf8(blob);
    if (utf8.has_value() != utf16.has_value() || (utf8 && *utf8 != ostrel::toUtf8(*utf16)))
        __builtin_trap();
    ostrel::AttributedBody::salvage(blob);
    auto inUtf8 = ostrel::AttributedBody::parseUtf8(blob);
    if (const auto body = ostrel::AttributedBody::parse(blob)) {
        if (!inUtf8 || inUtf8->text != ostrel::toUtf8(body->text) || inUtf8->takeObjects() != body->objects())
            __builtin_trap();
        if (const auto kept = body->removingParts({0, 1}))
            kept->objects();
    }
    return 0;
}
