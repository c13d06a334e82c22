#include "typedstream/Archivable.h"

namespace ostrel::typedstream {
namespace {

// The decoder has no Unicode tables, so "letter or number" is judged per scalar: ASCII
// letters and digits, and any other non-ASCII scalar outside the blocks that hold only
// spaces, punctuation, symbols, variation selectors and emoji.
bool isLetterOrNumber(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (c < 0xAA)
        return false;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xFFF0 && c <= 0xFFFF) || (c >= 0x1F000 && c <= 0x1FAFF))
        return false;
    return true;
}

bool hasLetterOrNumber(const std::string& text)
{
    // The text came out of the decoder, so it is valid UTF-8.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = width == 1 ? lead : width == 2 ? (lead & 0x1F) : width == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (size_t k = 1; k < width && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        if (isLetterOrNumber(c))
            return true;
        i += width;
    }
    return false;
}

}  // namespace

std::optional<std::string> Archivable::stringValue() const
{
    if (kind != Kind::object || (cls.name != "NSString" && cls.name != "NSMutableString") || values.empty())
        return std::nullopt;
    const std::string* text = values.front().asString();
    if (!text || text->starts_with("__k") || text->find("Attribute") != std::string::npos ||
        text->find("NS") != std::string::npos || !hasLetterOrNumber(*text))
        return std::nullopt;
    return *text;
}

std::optional<int64_t> Archivable::integerValue() const
{
    if (kind != Kind::object || cls.name != "NSNumber" || values.empty())
        return std::nullopt;
    if (const auto* value = values.front().asSignedInteger())
        return *value;
    return std::nullopt;
}

std::optional<double> Archivable::doubleValue() const
{
    if (kind != Kind::object || cls.name != "NSNumber" || values.empty())
        return std::nullopt;
    if (const auto* value = values.front().asDouble())
        return *value;
    return std::nullopt;
}

}  // namespace ostrel::typedstream
