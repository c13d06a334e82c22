// Feeds arbitrary bytes to the XML escape of the document writers: the result must always
// be well-formed UTF-8 made only of characters XML allows, with markup characters only as
// the five entities, and must read back as the allowed text of the input.

#include "ostrelkit/base/Text.h"
#include "ostrelkit/documents/XMLText.h"

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool allowedInXml(UChar32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string escaped = ostrel::XMLText::escape(input);
    if (!ostrel::isValidUtf8(escaped))
        __builtin_trap();

    std::string readBack;
    const auto* bytes = reinterpret_cast<const uint8_t*>(escaped.data());
    const auto length = static_cast<int32_t>(escaped.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (!allowedInXml(c) || c == '<' || c == '>' || c == '"' || c == '\'')
            __builtin_trap();
        if (c != '&') {
            readBack.append(escaped, static_cast<size_t>(start), static_cast<size_t>(i - start));
            continue;
        }
        const std::string_view rest = std::string_view(escaped).substr(static_cast<size_t>(start));
        static constexpr std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool matched = false;
        for (const auto& [entity, character] : entities) {
            if (rest.starts_with(entity)) {
                readBack += character;
                i = start + static_cast<int32_t>(entity.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            __builtin_trap();
    }
    if (readBack != ostrel::XMLText::allowedText(input))
        __builtin_trap();
    return 0;
}
