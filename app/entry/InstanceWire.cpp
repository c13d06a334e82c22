/*
 * Builds the request's JSON by hand, reads the reply with a small recursive-descent parser, and
 * converts the length prefix both ways. On the way out each string passes isUtf8() before
 * appendString() quotes it, and one bad string drops the whole request. On the way in a
 * ReplyReader moves a single position forward over the text, each step leaving it just past what
 * it consumed, and the first step that fails ends the reading. Failure is an empty optional, with
 * no reason given. InstanceWire::maxLength is not applied here; the code that sends and receives
 * has to compare sizes with it.
 */
#include "app/entry/InstanceWire.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace ostrel {

namespace {

// Writes one code point as one to four UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9. Surrogates must be replaced before the call, since they would come out as three bytes that
// isUtf8() refuses.
void appendCodePoint(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text has to be valid UTF-8 already: bytes from 0x80 up go into the JSON unchanged, which
// JSON allows.
void appendString(std::string& json, std::string_view text)
{
    json += '"';
    for (const char c : text) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    json += '"';
}

// Reads the reply object. Values of other keys are read past (nested to a limit), so that
// a reply with more in it still counts; a repeated key counts with its last value.
class ReplyReader {
public:
    // Keeps only a view, so the text must outlive the reader. The position is not set back, so a
    // reader serves for one read().
    explicit ReplyReader(std::string_view text) : text_(text) {}

    // Collects the wanted members and judges them once the whole object has been read. A value of
    // the wrong type is remembered rather than refused at once, and the mark stays: a wrong
    // "status" fails the reply even if a later, correct one repeats the key.
    std::optional<ForwardedReply> read()
    {
        std::optional<double> status;
        std::optional<std::string> out;
        std::optional<std::string> err;
        bool quitting = false;
        bool wrongType = false;
        if (!take('{'))
            return std::nullopt;
        if (!take('}')) {
            do {
                std::string key;
                // New on each pass, because string() appends to what it is given.
                Value value;
                if (!string(key) || !take(':') || !readValue(0, value))
                    return std::nullopt;
                if (key == "status") {
                    wrongType = wrongType || value.kind != Kind::number;
                    status = value.number;
                } else if (key == "stdout" || key == "stderr") {
                    wrongType = wrongType || value.kind != Kind::string;
                    (key == "stdout" ? out : err) = std::move(value.text);
                } else if (key == "quitting") {
                    wrongType = wrongType || (value.kind != Kind::yes && value.kind != Kind::no);
                    quitting = value.kind == Kind::yes;
                }
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        skipSpace();
        // Text after the closing brace spoils the reply, as does a missing member. "{}" parses
        // well but ends here. Only "quitting" may be left out, and then counts as false.
        if (position_ != text_.size() || wrongType || !status || !out || !err)
            return std::nullopt;
        const double number = *status;
        // The range is tested first because casting a double that int cannot hold is undefined.
        // The cast then finds fractions: 200.5 becomes 200 and differs, while 1e2 equals 100 and
        // passes.
        if (number < 0 || number > 255 || number != static_cast<double>(static_cast<int>(number)))
            return std::nullopt;
        return ForwardedReply{static_cast<int>(number), std::move(*out), std::move(*err), quitting};
    }

private:
    // Objects, arrays and null are all "other": they are read past, and none of them is a valid
    // type for a wanted key.
    enum class Kind { string, number, yes, no, other };
    struct Value {
        Kind kind = Kind::other;
        std::string text;
        double number = 0;
    };
    // Bounds the recursion of readValue(), so that a deeply nested reply cannot use up the stack.
    // A member's own value is at depth 0, so 64 containers inside each other pass and the 65th
    // fails.
    static constexpr int maxDepth = 64;

    void skipSpace()
    {
        while (position_ < text_.size() &&
               (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n' || text_[position_] == '\r'))
            ++position_;
    }

    // Skips white space before looking, and keeps it skipped when the character is not there. That
    // is harmless between tokens, but inside a string it would lose characters.
    bool take(char c)
    {
        skipSpace();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    // Reads one value of any type and leaves the position after it. Only strings, numbers and the
    // two booleans leave something in `value`; the contents of a container are checked for form
    // and dropped.
    bool readValue(int depth, Value& value)
    {
        skipSpace();
        if (position_ >= text_.size())
            return false;
        const char first = text_[position_];
        if (first == '"') {
            value.kind = Kind::string;
            return string(value.text);
        }
        value.kind = Kind::other;
        if (first == '{' || first == '[') {
            if (depth >= maxDepth)
                return false;
            const char close = first == '{' ? '}' : ']';
            ++position_;
            // An empty container must be caught here, because the loop below expects an element
            // first. For the same reason a comma before the closing bracket, as in "[1,]", fails.
            if (take(close))
                return true;
            do {
                std::string key;
                Value inner;
                if (first == '{' && (!string(key) || !take(':')))
                    return false;
                if (!readValue(depth + 1, inner))
                    return false;
            } while (take(','));
            return take(close);
        }
        // Only the start is compared, so "trueish" reads as true here. The left-over "ish" then
        // fails in the caller, which wants a comma or a closing bracket.
        for (const std::string_view word : {"true", "false", "null"})
            if (text_.substr(position_, word.size()) == word) {
                position_ += word.size();
                value.kind = word == "true" ? Kind::yes : word == "false" ? Kind::no : Kind::other;
                return true;
            }
        // Whatever is left must be a number; for any other character digits() finds nothing and
        // the read fails.
        value.kind = Kind::number;
        return number(value.number);
    }

    bool digits()
    {
        const size_t start = position_;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
            ++position_;
        return position_ > start;
    }

    // Walks over the number by JSON's grammar first, because std::from_chars also takes forms JSON
    // does not, such as "01" or "inf". The conversion then has to use exactly the characters
    // walked over.
    bool number(double& out)
    {
        const size_t start = position_;
        if (position_ < text_.size() && text_[position_] == '-')
            ++position_;
        // No leading zeros: "01" is no number.
        const bool zero = position_ < text_.size() && text_[position_] == '0';
        // A number starting with zero may have just that one digit before the point: one
        // character, or two with the sign. "0" and "-0" pass, "01" has two characters and fails.
        // By the time text_[start] is read, digits() has shown that it exists.
        if (!digits() || (zero && position_ - start > (text_[start] == '-' ? 2u : 1u)))
            return false;
        if (position_ < text_.size() && text_[position_] == '.') {
            ++position_;
            if (!digits())
                return false;
        }
        if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
            ++position_;
            if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-'))
                ++position_;
            if (!digits())
                return false;
        }
        const char* begin = text_.data() + start;
        const auto [end, error] = std::from_chars(begin, text_.data() + position_, out);
        // A value too large for a double, such as 1e999, comes back with an error and fails the
        // reply.
        return error == std::errc() && end == text_.data() + position_;
    }

    bool hex4(uint32_t& out)
    {
        // The subtraction cannot wrap, since the position never passes the end of the text.
        if (text_.size() - position_ < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[position_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // \uXXXX, a surrogate pair as two of them; a lone surrogate stands for U+FFFD.
    bool escapedCodePoint(std::string& out)
    {
        uint32_t code = 0;
        if (!hex4(code))
            return false;
        if (code >= 0xD800 && code < 0xDC00 && text_.substr(position_, 2) == "\\u") {
            const size_t mark = position_;
            position_ += 2;
            uint32_t low = 0;
            if (!hex4(low))
                return false;
            if (low >= 0xDC00 && low < 0xE000)
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else
                position_ = mark;
        }
        appendCodePoint(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
        return true;
    }

    // Reads a quoted string, for keys and values alike, and appends it decoded to `out`. Raw
    // control characters, unknown escapes and a missing closing quote fail it; `out` may then hold
    // a part, which goes unused as the whole reply fails.
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (position_ < text_.size()) {
            const char c = text_[position_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (position_ >= text_.size())
                return false;
            switch (text_[position_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!escapedCodePoint(out))
                    return false;
                break;
            default: return false;
            }
        }
        return false;
    }

    std::string_view text_;
    // Stays between 0 and text_.size(), which the substr() calls and the count in hex4() rely on.
    size_t position_ = 0;
};

}  // namespace

// Takes one character per pass: the lead byte gives the number of bytes to follow and the first
// bits of the code point. Empty text is valid.
bool InstanceWire::isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        // The smallest code point that needs this many bytes. 0xC0 0x80 decodes to 0, below 0x80,
        // and so is refused as overlong.
        uint32_t least = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            code = byte & 0x1F;
            least = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            code = byte & 0x0F;
            least = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            code = byte & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and all its followers must be there: 0xE2 0x82 at the end leaves two bytes
        // where three are needed. This also keeps text[i + k] within the text.
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
        if (code < least || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// Each string is checked before it is appended, and a failure abandons the JSON built so far. An
// empty argv gives an empty array.
std::optional<std::string> InstanceWire::request(const std::vector<std::string>& argv, const std::string& cwd,
                                                 const Activation& activation)
{
    std::string json = "{\"argv\":[";
    for (size_t i = 0; i < argv.size(); ++i) {
        if (!isUtf8(argv[i]))
            return std::nullopt;
        if (i > 0)
            json += ',';
        appendString(json, argv[i]);
    }
    if (!isUtf8(cwd))
        return std::nullopt;
    json += "],\"cwd\":";
    appendString(json, cwd);
    // Left out when empty, so that a request without them is the same bytes as ever.
    for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"activationToken", activation.token},
                                     std::pair<const char*, const std::string&>{"startupId", activation.startupId}}) {
        if (value.empty())
            continue;
        if (!isUtf8(value))
            return std::nullopt;
        json += ",\"";
        json += key;
        json += "\":";
        appendString(json, value);
    }
    json += '}';
    return json;
}

std::optional<ForwardedReply> InstanceWire::reply(std::string_view json)
{
    return ReplyReader(json).read();
}

// The prefix counts the payload without its own four bytes, highest byte first: 300 is 0x012C and
// gives 00 00 01 2C. The payload's size has to fit in 32 bits.
std::string InstanceWire::frame(std::string_view payload)
{
    const auto size = static_cast<uint32_t>(payload.size());
    std::string framed{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                       static_cast<char>(size)};
    framed += payload;
    return framed;
}

// Undoes the prefix of frame(): 00 00 01 2C gives 300. A shorter header gives a number made of the
// bytes there are, not an error, so the caller must have all four first. The cast to unsigned
// keeps a byte such as 0xFF from spreading its sign over the higher bits.
uint32_t InstanceWire::length(std::string_view header)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < header.size(); ++i)
        value = (value << 8) | static_cast<unsigned char>(header[i]);
    return value;
}

}  // namespace ostrel
