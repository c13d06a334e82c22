/*
 * Turns the known names of a render into two alias maps and one compiled expression for each, then
 * runs both over a body to yield replacements. The constructor splits each name into words and
 * sends common words to the map of exact spellings and the rest to the lower-cased map. A match is
 * turned back into its map key to find the alias, so keys and lookups must be formed the same way.
 * The maps are filled before the expressions are compiled from their keys, and nothing changes
 * them afterwards.
 */
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ostrel {
namespace {

constexpr std::string_view ambiguousToken = "[name]";

// Counts user-perceived characters rather than bytes or code points, so a letter followed by a
// combining accent counts once. The callers use it to drop single initials and labels without
// letters.
size_t letterCount(std::string_view text)
{
    size_t count = 0;
    const U16String utf16 = toUtf16(text);
    for (const auto character : graphemes(U16View(utf16)))
        if (isLetter(character))
            ++count;
    return count;
}

// The pieces of a text between runs of white space and newlines.
std::vector<std::string_view> pieces(std::string_view text)
{
    // The pieces are views into the text, so it must outlive them. An offset of -1 in start means
    // that no piece is open; " Ana  Lee" gives "Ana" and "Lee", and the last piece is closed after
    // the loop because no space follows it.
    std::vector<std::string_view> result;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t start = -1;
    while (i < length) {
        // The macro moves i past the whole character, so its first byte is kept here; a piece that
        // ends at a space must stop before that space.
        const int32_t at = i;
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        const bool space = isWhitespaceOrNewline(static_cast<char32_t>(c));
        if (space && start >= 0) {
            result.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
            start = -1;
        } else if (!space && start < 0) {
            start = at;
        }
    }
    if (start >= 0)
        result.push_back(text.substr(static_cast<size_t>(start)));
    return result;
}

// Leading and trailing punctuation (general categories P*) go.
std::string_view stripPunctuation(std::string_view text)
{
    return trimScalars(text, [](char32_t c) { return isPunctuation(c); });
}

// Storing the same alias again changes nothing, while a second, different one turns the entry into
// the ambiguous token for good. If "alex" is stored for P2 and then for P3, it ends as "[name]",
// and a later P2 cannot bring the alias back.
void store(std::map<std::string, std::string>& map, std::string key, const std::string& alias)
{
    const auto [found, inserted] = map.try_emplace(std::move(key), alias);
    if (!inserted && found->second != alias)
        found->second = std::string(ambiguousToken);
}

bool isCommonWord(std::string_view lowered) { return NameMatcher::commonWordNames().contains(lowered); }

}  // namespace

// Labels are taken from the alias map, so a known-names entry whose key has no alias adds nothing.
// The label itself must pass isAliasableName, but the known names listed under it are added even
// when it does not.
NameMatcher::NameMatcher(const Transcript::AliasMap& aliases, const Transcript::KnownNames& knownNames)
{
    for (const auto& [label, alias] : aliases) {
        std::vector<std::string> names;
        if (isAliasableName(label))
            names.push_back(label);
        if (const auto known = knownNames.find(label); known != knownNames.end())
            names.insert(names.end(), known->second.begin(), known->second.end());

        for (const std::string& name : names) {
            const std::string_view trimmed = trimWhitespaceAndNewlines(name);
            // A name with fewer than two letters would match far too much ordinary text, so it is
            // dropped; the same limit applies to each word below.
            if (letterCount(trimmed) < 2)
                continue;
            std::vector<std::string_view> words;
            for (const std::string_view piece : pieces(trimmed)) {
                const std::string_view word = stripPunctuation(piece);
                if (letterCount(word) >= 2)
                    words.push_back(word);
            }
            const std::string lowered = lowercased(trimmed);
            // The comparison with the trimmed name tells a true one-word name from a longer one
            // that kept a single word. "J. Smith" keeps only "Smith", since "J" has one letter, so
            // it goes on to store both "j. smith" and "smith".
            if (words.size() == 1 && words.front() == trimmed) {
                if (isCommonWord(lowered))
                    store(aliasByExact_, std::string(trimmed), alias);
                else
                    store(aliasByLowercased_, lowered, alias);
                continue;
            }
            // The full name matches in any letter case even when a word of it is common. "Grace
            // Lee" puts "grace lee" and "lee" in the lower-cased map but "Grace" in the exact one.
            store(aliasByLowercased_, lowered, alias);
            for (const std::string_view word : words) {
                std::string wordLowered = lowercased(word);
                if (isCommonWord(wordLowered))
                    store(aliasByExact_, std::string(word), alias);
                else
                    store(aliasByLowercased_, std::move(wordLowered), alias);
            }
        }
    }
    anyCase_ = regex(aliasByLowercased_, true);
    exactCase_ = regex(aliasByExact_, false);
}

// Positions are UTF-16 units of the body. The two expressions are searched separately, so their
// results can overlap: in "Grace Lee" the full name covers 0 to 9 and the exact word "Grace"
// covers 0 to 5. The sort puts the longer one first.
std::vector<BodySplice::Substitution> NameMatcher::substitutions(U16View body) const
{
    std::vector<BodySplice::Substitution> result;
    if (body.empty())
        return result;
    // A read-only alias of the body: the matcher reads it in place.
    const icu::UnicodeString text(false, body.data(), static_cast<int32_t>(body.size()));
    auto collect = [&](const icu::RegexPattern* pattern, const std::map<std::string, std::string>& aliases,
                       bool lowerCase) {
        if (pattern == nullptr)
            return;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
        if (U_FAILURE(status))
            return;
        while (matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (U_FAILURE(status) || start < 0 || end <= start)
                continue;
            const U16View matched = body.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
            // The key has to take the form the constructor stored: lower-cased for the any-case
            // map, as written for the exact one. A match with no such key yields no substitution.
            const std::string key = lowerCase ? toUtf8(lowercased(matched)) : toUtf8(matched);
            if (const auto found = aliases.find(key); found != aliases.end())
                result.push_back({IntRange{start, end}, toUtf16(found->second), false});
        }
    };
    collect(anyCase_.get(), aliasByLowercased_, true);
    collect(exactCase_.get(), aliasByExact_, false);
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a.range.lower != b.range.lower)
            return a.range.lower < b.range.lower;
        return a.range.length() > b.range.length();
    });
    return result;
}

// "Member 12" and "Member -3" are neutral labels and return false, as does "Member " alone.
// "Member Ana" is a name, and so is a digit string too large for 64 bits, because it fails the
// integer check and still contains letters.
bool NameMatcher::isAliasableName(std::string_view label)
{
    if (label == "Me" || label == "Them")
        return false;
    constexpr std::string_view member = "Member ";
    if (label.starts_with(member)) {
        std::string_view rest = label.substr(member.size());
        if (rest.empty())
            return false;
        if (rest.front() == '+' || rest.front() == '-')
            rest.remove_prefix(1);
        const bool digits = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        if (digits) {
            // Within a signed 64-bit integer (the sign given back for the check).
            const std::string_view whole = label.substr(member.size());
            // The number parser accepts a minus sign but no plus sign, so only the plus is
            // removed.
            const std::string_view unsignedPart = whole.front() == '+' ? whole.substr(1) : whole;
            int64_t value = 0;
            const auto [end, error] =
                std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), value);
            if (error == std::errc() && end == unsignedPart.data() + unsignedPart.size())
                return false;
        }
    }
    return letterCount(label) > 0;
}

// Entries must be lower case because callers look up lower-cased text. The transparent comparator
// lets a string view be looked up without building a string.
const std::set<std::string, std::less<>>& NameMatcher::commonWordNames()
{
    static const std::set<std::string, std::less<>> names{
        "amber", "angel", "april", "art", "august", "autumn", "baker", "bell", "bill", "bishop", "black",
        "blue", "brook", "brown", "buddy", "carter", "cash", "chance", "chase", "chip", "cole", "cooper",
        "crystal", "daisy", "dawn", "dean", "don", "dot", "drew", "faith", "field", "frank", "gene", "ginger",
        "grace", "gray", "green", "grey", "guy", "hall", "harmony", "heather", "hill", "holly", "honey",
        "hope", "hunter", "iris", "ivy", "jack", "jade", "joy", "june", "king", "lane", "lily", "long",
        "love", "major", "mark", "mason", "max", "may", "melody", "member", "miller", "nick", "olive", "page",
        "parker", "pat", "penny", "porter", "price", "prince", "rain", "ray", "reed", "rich", "river", "rob",
        "rose", "ruby", "rusty", "sage", "sandy", "short", "sky", "star", "sterling", "stone", "storm", "sue",
        "summer", "sunny", "tanner", "taylor", "van", "violet", "wade", "white", "will", "winter", "wood",
        "young",
    };
    return names;
}

// For "ana" and "ana lee" in any case the result is
// (?i)(?<![\p{L}\p{N}])(?:ana\x{20}lee|ana)(?![\p{L}\p{N}]). The borders keep "ana" from matching
// inside "banana".
std::u16string NameMatcher::pattern(const std::vector<std::string>& names, bool caseInsensitive)
{
    struct Keyed {
        size_t characters;
        const std::string* name;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(names.size());
    for (const auto& name : names)
        sorted.push_back({graphemeCount(std::string_view(name)), &name});
    // An alternation takes the first branch that fits, so a longer name must come before a shorter
    // one that begins it. The text comparison orders names of equal length.
    std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
        if (a.characters != b.characters)
            return a.characters > b.characters;
        return compareText(*a.name, *b.name) < 0;
    });

    // Every character but an ASCII letter or digit is written as \x{…}: no name can open a
    // group, a class or a quote (a name may itself hold "\E"), whatever it contains.
    std::u16string result = caseInsensitive ? u"(?i)" : u"";
    result += u"(?<![\\p{L}\\p{N}])(?:";
    bool first = true;
    for (const Keyed& keyed : sorted) {
        if (!first)
            result += u'|';
        first = false;
        const std::string& name = *keyed.name;
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        const auto length = static_cast<int32_t>(name.size());
        int32_t i = 0;
        while (i < length) {
            UChar32 c;
            U8_NEXT_OR_FFFD(bytes, i, length, c);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                result += static_cast<char16_t>(c);
            } else {
                // The longest escape, \x{10FFFF}, takes 10 characters and the terminator, so it
                // fits in the buffer.
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\x{%X}", static_cast<unsigned>(c));
                for (const char* p = escaped; *p != '\0'; ++p)
                    result += static_cast<char16_t>(*p);
            }
        }
    }
    result += u")(?![\\p{L}\\p{N}])";
    return result;
}

std::shared_ptr<const icu::RegexPattern> NameMatcher::regex(const std::map<std::string, std::string>& names,
                                                            bool caseInsensitive)
{
    // An empty alternation would match the empty string, so no names means no expression;
    // substitutions skips a null one.
    if (names.empty())
        return nullptr;
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const auto& [key, alias] : names)
        keys.push_back(key);
    const std::u16string source = pattern(keys, caseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString(source.data(), static_cast<int32_t>(source.size())), 0, parseError, status));
    if (U_FAILURE(status))
        return nullptr;  // then this half of the names finds nothing
    return compiled;
}

}  // namespace ostrel
