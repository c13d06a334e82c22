#include "ostrelkit/contacts/VCard.h"

#include "ostrelkit/base/Digest.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/contacts/VCardError.h"
#include "ostrelkit/contacts/VCardValues.h"


#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

namespace ostrel {
namespace {

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == prefix;
}

// The text as UTF-8: UTF-16 files (older Address Book exports) are converted, a UTF-8
// byte order mark is dropped.
std::string decodedFile(std::span<const uint8_t> data)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return vcard::toUtf8(bytes.substr(2), "UTF-16LE");
    if (bytes.starts_with("\xFE\xFF"))
        return vcard::toUtf8(bytes.substr(2), "UTF-16BE");
    return std::string(bytes);
}

// CRLF, LF and a lone CR all end a line.
std::vector<std::string_view> physicalLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return lines;
}

struct Property {
    std::string name;  // upper case, group dropped ("item1.TEL" → "TEL")
    std::multimap<std::string, std::string> parameters;  // upper-case names
    std::string value;

    std::string parameter(const std::string& key) const
    {
        const auto found = parameters.find(key);
        return found == parameters.end() ? std::string() : upper(found->second);
    }
};

// "group.NAME;PARAM=value;BARE:value". Parameter values may be quoted and then hold ";"
// and ":". vCard 2.1 writes bare parameters ("TEL;CELL", "PHOTO;BASE64").
std::optional<Property> parseProperty(std::string_view line)
{
    const size_t nameEnd = line.find_first_of(";:");
    if (nameEnd == std::string_view::npos)
        return std::nullopt;
    Property property;
    std::string_view name = trimmed(line.substr(0, nameEnd));
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(dot + 1);
    if (name.empty())
        return std::nullopt;
    property.name = upper(name);

    size_t i = nameEnd;
    while (i < line.size() && line[i] == ';') {
        const size_t start = ++i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"')
                quoted = !quoted;
            ++i;
        }
        const std::string_view parameter = trimmed(line.substr(start, i - start));
        if (parameter.empty())
            continue;
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) {
            const std::string bare = upper(parameter);
            const bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "B" ||
                                  bare == "8BIT" || bare == "7BIT";
            property.parameters.emplace(encoding ? "ENCODING" : "TYPE", bare);
            continue;
        }
        std::string_view value = trimmed(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        property.parameters.emplace(upper(trimmed(parameter.substr(0, equals))), std::string(value));
    }
    if (i >= line.size() || line[i] != ':')
        return std::nullopt;
    property.value = std::string(line.substr(i + 1));
    return property;
}

bool isQuotedPrintable(const Property& property)
{
    return property.parameter("ENCODING") == "QUOTED-PRINTABLE";
}

bool isBase64(const Property& property)
{
    const std::string encoding = property.parameter("ENCODING");
    return encoding == "B" || encoding == "BASE64";
}

// A text value with its transfer encoding and character set undone (escapes kept).
std::string textOf(const Property& property)
{
    std::string bytes = property.value;
    if (isQuotedPrintable(property)) {
        bytes = vcard::decodeQuotedPrintable(bytes);
    } else if (isBase64(property)) {
        if (auto decoded = vcard::decodeBase64(bytes))
            bytes.assign(decoded->begin(), decoded->end());
    }
    return vcard::toUtf8(bytes, property.parameter("CHARSET"));
}

std::optional<std::vector<uint8_t>> photoOf(const Property& property)
{
    std::optional<std::vector<uint8_t>> bytes;
    if (isBase64(property))
        bytes = vcard::decodeBase64(property.value);
    else
        bytes = vcard::decodeDataUri(trimmed(property.value));  // a link to elsewhere is no photo
    if (bytes && bytes->empty())
        bytes.reset();
    return bytes;
}

// A tel: URI (vCard 4.0) gives the number without its scheme and URI parameters, so an
// extension ("…;ext=12") does not add digits.
std::string phoneOf(const Property& property)
{
    const std::string text = textOf(property);
    if (property.parameter("VALUE") == "URI" || startsWithIgnoringCase(text, "TEL:")) {
        std::string_view number(text);
        if (startsWithIgnoringCase(number, "TEL:"))
            number.remove_prefix(4);
        return std::string(number.substr(0, number.find(';')));
    }
    return vcard::unescapeText(text);
}

class CardBuilder {
public:

    void addLine(std::string_view line)
    {
        digest_.add(line);
        digest_.add("\n");
    }

    void add(const Property& property)
    {
        const std::string& name = property.name;
        if (name == "N" && !hasN_) {
            hasN_ = true;
            const auto parts = vcard::splitComponents(textOf(property));
            card_.familyName = parts[0];
            card_.givenName = parts.size() > 1 ? parts[1] : std::string();
        } else if (name == "FN" && !hasFN_) {
            hasFN_ = true;
            card_.formattedName = vcard::unescapeText(textOf(property));
        } else if (name == "ORG" && !hasOrg_) {
            hasOrg_ = true;
            card_.organization = vcard::splitComponents(textOf(property))[0];
        } else if (name == "TEL") {
            card_.phoneNumbers.push_back(phoneOf(property));
        } else if (name == "EMAIL") {
            if (std::string address = vcard::unescapeText(textOf(property)); !address.empty())
                card_.emailAddresses.push_back(std::move(address));
        } else if (name == "PHOTO" && !card_.photo) {
            card_.photo = photoOf(property);
        } else if (name == "UID" && uid_.empty()) {
            uid_ = vcard::unescapeText(textOf(property));
        } else if (name == "X-ABUID" && addressBookID_.empty()) {
            addressBookID_ = vcard::unescapeText(textOf(property));
        }
    }

    // `seen` counts the derived identifiers handed out so far, so two identical cards
    // still get two identifiers.
    VCard finish(std::map<std::string, int>& seen)
    {
        if (!hasN_ && hasFN_)
            card_.givenName = card_.formattedName;  // vCard 4.0 makes N optional, FN not
        if (!uid_.empty()) {
            card_.identifier = uid_;
        } else if (!addressBookID_.empty()) {
            card_.identifier = addressBookID_;
        } else {
            std::string id = "vcard:" + digestHex();
            if (const int earlier = seen[id]++; earlier > 0)
                id.append(1, '-').append(std::to_string(earlier + 1));
            card_.identifier = std::move(id);
        }
        return std::move(card_);
    }

private:
    std::string digestHex()
    {
        const auto hash = digest_.finish();
        if (!hash)
            return "0";
        return Digest::hex(std::span(*hash).first(16));
    }

    Digest::Sha256 digest_;
    VCard card_;
    std::string uid_, addressBookID_;
    bool hasN_ = false, hasFN_ = false, hasOrg_ = false;
};

bool isCardBoundary(std::string_view line, std::string_view keyword)
{
    const auto property = parseProperty(line);
    return property && property->name == keyword && upper(trimmed(property->value)) == "VCARD";
}

}  // namespace

std::vector<VCard> VCard::parse(std::span<const uint8_t> data)
{
    const std::string text = decodedFile(data);
    const auto lines = physicalLines(text);

    std::vector<VCard> cards;
    std::map<std::string, int> seen;
    std::optional<CardBuilder> card;
    int depth = 0;  // cards nested in a card (vCard 2.1 AGENT) are skipped
    bool sawCard = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line(lines[i]);
        while (i + 1 < lines.size() && !lines[i + 1].empty() && (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t'))
            line.append(lines[++i].substr(1));
        if (trimmed(line).empty())
            continue;
        auto property = parseProperty(line);
        if (!property)
            continue;
        // Quoted-printable values end a line with "=" to continue on the next one, which
        // then has no leading white space.
        while (isQuotedPrintable(*property) && property->value.ends_with('=') && i + 1 < lines.size() &&
               !isCardBoundary(lines[i + 1], "END")) {
            property->value.pop_back();
            property->value.append(lines[++i]);
            line.pop_back();
            line.append(lines[i]);
        }

        if (property->name == "BEGIN" && upper(trimmed(property->value)) == "VCARD") {
            sawCard = true;
            if (depth++ == 0)
                card.emplace();
            continue;
        }
        if (property->name == "END" && upper(trimmed(property->value)) == "VCARD") {
            if (depth > 0 && --depth == 0) {
                cards.push_back(card->finish(seen));
                card.reset();
            }
            continue;
        }
        if (depth == 1) {
            card->addLine(line);
            card->add(*property);
        }
    }
    if (card)
        cards.push_back(card->finish(seen));
    if (!sawCard && text.find_first_not_of(" \t\r\n") != std::string::npos)
        throw VCardError("The contacts file holds no vCard: it has no BEGIN:VCARD line.");
    return cards;
}

}  // namespace ostrel
