/*
 * Turns contact cards into vCard text and writes text to a new file. For each card, vcardText
 * builds one logical line per property, escaping names and organizations first and folding last,
 * so that the folding counts the octets really written. A photo goes through base64 and then
 * through the same folding. foldLine ends its result with CRLF, so the lines are simply joined.
 * Writing is a separate step that reports failure by throwing.
 */
#include "tools/sampledb/VCard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace ostrel::sample {
namespace {

// Text values escape backslash, comma, semicolon and line breaks.
std::string escaped(std::string_view value)
{
    std::string out;
    for (char c : value) {
        // An unescaped semicolon would be read as a separator between name components: "A;B"
        // becomes "A\;B".
        if (c == '\\' || c == ',' || c == ';')
            out += '\\';
        // A real line break would end the property early, so it is written as a backslash followed
        // by the letter n.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string foldLine(std::string_view line)
{
    constexpr size_t limit = 75;
    std::string out;
    // Octets in the current physical line, including the leading space of a continuation.
    size_t lineLength = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(line[i]);
        // The first byte of a UTF-8 character tells its length, which lets the loop move whole
        // characters. Bytes below 0xC0 are taken singly.
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A multi-byte character cut off at the end of the text must not carry the index past it.
        length = std::min(length, line.size() - i);
        // 100 ASCII characters give a first line of 75 and a second of a space plus 25. A line may
        // also end short: with 73 octets used, a four-octet character moves to the next line
        // whole.
        if (lineLength + length > limit) {
            out += "\r\n ";
            lineLength = 1;
        }
        out.append(line.substr(i, length));
        lineLength += length;
        i += length;
    }
    return out + "\r\n";
}

std::string base64(const Blob& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, written as four 6-bit digits: 4D 61 6E becomes "TWFu". Comparing i
    // + 2 with the size, rather than subtracting from it, keeps short input from wrapping around.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two leftover bytes are filled up with zero bits and padded to four characters: 4D
    // gives "TQ==", 4D 61 gives "TWE=". Empty input matches neither case and gives an empty
    // string.
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t{bytes[i]} << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string vcardText(const std::vector<ContactCard>& cards)
{
    std::string out;
    for (const auto& card : cards) {
        out += foldLine("BEGIN:VCARD");
        out += foldLine("VERSION:3.0");
        // The separators are added after escaping, so they stay bare. Doe and Jane give
        // "N:Doe;Jane;;;", with the last three of the five components empty.
        out += foldLine("N:" + escaped(card.familyName) + ";" + escaped(card.givenName) + ";;;");
        // The display name is given name, space, family name, without the space when there is no
        // given name. A card with neither takes its organization; if that is missing too, FN is
        // still written, but empty.
        std::string full = card.givenName;
        if (!card.familyName.empty())
            full += (full.empty() ? "" : " ") + card.familyName;
        if (full.empty() && card.organization)
            full = *card.organization;
        out += foldLine("FN:" + escaped(full));
        if (card.organization)
            out += foldLine("ORG:" + escaped(*card.organization));
        // The type is written unescaped because its commas separate several types, as in
        // "CELL,VOICE".
        for (const auto& phone : card.phones)
            out += foldLine("TEL;TYPE=" + phone.type + ":" + phone.value);
        for (const auto& email : card.emails)
            out += foldLine("EMAIL;TYPE=" + email.type + ":" + email.value);
        if (card.jpegPhoto)
            out += foldLine("PHOTO;ENCODING=b;TYPE=JPEG:" + base64(*card.jpegPhoto));
        out += foldLine("END:VCARD");
    }
    return out;
}

void writeNewFile(const std::filesystem::path& path, std::string_view content)
{
    // "x": fail when the file exists, so nothing is ever overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    // errno is read straight after the failed open, before another library call can change it.
    if (!file) {
        if (errno == EEXIST)
            throw std::runtime_error("refusing to overwrite " + path.string());
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    // Empty content counts as written, since zero of zero bytes went out, and leaves an empty
    // file.
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed before either result is checked, so the throw below leaves no open
    // handle.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace ostrel::sample
