/*
 * Copies text byte by byte into XML content, dropping what XML forbids and, for escaped output,
 * replacing markup characters. Both public forms share one template, so they drop exactly the same
 * characters and differ only in the entities.
 */
#include "ostrelkit/documents/XMLText.h"

#include "ostrelkit/base/Text.h"

namespace ostrel::XMLText {
namespace {

// Appends well-formed UTF-8, with entities when asked. Runs of bytes that need nothing
// are copied whole.
template <bool entities>
void appendValid(std::string& out, std::string_view text)
{
    const char* data = text.data();
    const size_t size = text.size();
    size_t runStart = 0;
    // Copies the pending run up to `end`. For "a<b", "a" is flushed, "&lt;" is added, the run
    // restarts at 2, and the last flush copies "b".
    const auto flush = [&](size_t end) {
        if (end > runStart)
            out.append(data + runStart, end - runStart);
    };
    size_t i = 0;
    while (i < size) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // Null keeps the byte in the run, while an empty string drops it.
        const char* replacement = nullptr;
        size_t skip = 1;
        if (byte < 0x20) {
            if (byte == '\t' || byte == '\n' || byte == '\r') {
                ++i;
                continue;
            }
            replacement = "";
        } else if (byte == 0xEF && i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(data[i + 2]) & 0xFE) == 0xBE) {
            replacement = "";  // U+FFFE or U+FFFF
            // The mask matches last bytes 0xBE and 0xBF together; U+FFFD ends in 0xBD and is kept,
            // as the repair of ill-formed text needs.
            skip = 3;
        } else if constexpr (entities) {
            switch (byte) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            case '\'': replacement = "&apos;"; break;
            default: break;
            }
        }
        if (replacement == nullptr) {
            ++i;
            continue;
        }
        flush(i);
        out += replacement;
        i += skip;
        runStart = i;
    }
    flush(size);
}

template <bool entities>
void append(std::string& out, std::string_view utf8)
{
    // Valid input is read in place; only ill-formed text pays for a repaired copy.
    if (isValidUtf8(utf8)) {
        appendValid<entities>(out, utf8);
        return;
    }
    const std::string repaired = toValidUtf8(utf8);
    appendValid<entities>(out, repaired);
}

}  // namespace

std::string escape(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendEscaped(out, utf8);
    return out;
}

void appendEscaped(std::string& out, std::string_view utf8) { append<true>(out, utf8); }

std::string allowedText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    append<false>(out, utf8);
    return out;
}

}  // namespace ostrel::XMLText
