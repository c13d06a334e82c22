#include "ostrelkit/extraction/QuoteReactions.h"

#include "ostrelkit/base/Text.h"

#include <unicode/regex.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace ostrel {
namespace {

// The reaction verbs in both spellings, the free-form "Reacted … to" and "Removed a …
// from", then the quoted text between straight or curly double quotes. The dot also
// matches line breaks, as a quoted message may span lines.
const icu::RegexPattern& pattern()
{
    static const std::unique_ptr<icu::RegexPattern> compiled = [] {
        const std::u16string source =
            u"^(?:Loved|Liked|Disliked|Laughed at|Emphasized|Emphasised|Questioned|Reacted .{1,32}? to|"
            u"Removed an? .{1,32}? from) [\u201C\"](.+)[\u201D\"]$";
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> result(icu::RegexPattern::compile(
            icu::UnicodeString(source.data(), static_cast<int32_t>(source.size())), UREGEX_DOTALL, parseError,
            status));
        if (U_FAILURE(status))
            throw std::logic_error(std::string("the quote pattern does not compile: ") + u_errorName(status));
        return result;
    }();
    return *compiled;
}

// A matcher belongs to one thread; each thread makes its own from the shared pattern.
icu::RegexMatcher& matcher()
{
    thread_local const std::unique_ptr<icu::RegexMatcher> own = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> result(pattern().matcher(status));
        if (U_FAILURE(status))
            throw std::logic_error(std::string("the quote matcher cannot be made: ") + u_errorName(status));
        return result;
    }();
    return *own;
}

struct Quote {
    int64_t start = 0;      // UTF-16 position of the quoted text in the quoting message
    U16String quoted;
};

std::optional<Quote> findQuote(const U16String& text)
{
    icu::RegexMatcher& m = matcher();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));  // read-only alias
    m.reset(input);
    const bool found = m.find(status);
    std::optional<Quote> quote;
    if (U_SUCCESS(status) && found) {
        const int32_t start = m.start(1, status);
        const int32_t end = m.end(1, status);
        if (U_SUCCESS(status) && start >= 0 && end >= start)
            quote = Quote{start, text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))};
    }
    // The matcher must not keep pointing at the caller's text.
    m.reset(icu::UnicodeString());
    return quote;
}

// The quoted text without its trailing ellipsis, or nothing when it has none.
std::optional<U16String> truncatedPrefix(const U16String& quoted)
{
    if (quoted.ends_with(u"\u2026"))
        return quoted.substr(0, quoted.size() - 1);
    if (quoted.ends_with(u"..."))
        return quoted.substr(0, quoted.size() - 3);
    return std::nullopt;
}

// Whether `text` begins with `prefix` as characters, canonically equivalent forms equal:
// the prefix must end where a character of the text ends.
bool beginsWith(const std::string& text, const std::string& prefix)
{
    if (!text.starts_with(prefix))
        return false;
    if (text.size() == prefix.size())
        return true;
    const auto boundaries = graphemeBoundaries(std::string_view(text));
    return std::binary_search(boundaries.begin(), boundaries.end(), prefix.size());
}

}  // namespace

QuoteReactions::Links QuoteReactions::links(std::span<const MessageRecord> records)
{
    Links result;
    // Text (in its canonical form) to the records passed that carry it.
    std::unordered_map<std::string, std::vector<size_t>> byText;
    // The canonical form of each record's text, made once, for the prefix search.
    std::vector<std::string> canonical(records.size());

    for (size_t i = 0; i < records.size(); ++i) {
        const MessageRecord& record = records[i];
        if (!record.guid)
            continue;
        canonical[i] = textKey(record.text);

        // The pattern is anchored at the start of the text: only these letters can begin a
        // quoting message.
        const char first = record.text.empty() ? '\0' : record.text.front();
        const bool mayQuote = first == 'L' || first == 'D' || first == 'E' || first == 'Q' || first == 'R';
        if (const auto quote = mayQuote ? findQuote(toUtf16(record.text)) : std::nullopt) {
            Link link{i, quote->start, static_cast<int64_t>(quote->quoted.size()), {}};
            if (const auto exact = byText.find(textKey(toUtf8(quote->quoted))); exact != byText.end()) {
                link.quoted = exact->second;
            } else if (const auto prefix = truncatedPrefix(quote->quoted);
                       prefix && graphemeCount(U16View(*prefix)) >= minimumPrefixCharacters) {
                const std::string wanted = textKey(toUtf8(*prefix));
                for (size_t j = i > lookBack ? i - lookBack : 0; j < i; ++j)
                    if (records[j].guid && beginsWith(canonical[j], wanted))
                        link.quoted.push_back(j);
                link.length = static_cast<int64_t>(prefix->size());
            }
            if (!link.quoted.empty())
                result.push_back(std::move(link));
        }
        byText[canonical[i]].push_back(i);
    }
    return result;
}

RedactionSet QuoteReactions::carryRedactions(const RedactionSet& set, std::span<const MessageRecord> records)
{
    if (set.isEmpty())
        return set;
    return carryRedactions(set, records, links(records));
}

RedactionSet QuoteReactions::carryRedactions(const RedactionSet& set, std::span<const MessageRecord> records,
                                             const Links& links)
{
    if (set.isEmpty())
        return set;
    RedactionSet carried = set;
    const auto& byGuid = set.byGuid();
    for (const Link& link : links) {
        const std::string& guid = *records[link.record].guid;
        for (const size_t quoted : link.quoted) {
            const auto held = byGuid.find(*records[quoted].guid);
            if (held == byGuid.end())
                continue;
            for (const Redaction& redaction : held->second) {
                if (!redaction.range) {
                    carried.add(Redaction{guid, std::nullopt});
                    continue;
                }
                // Only the quoted stretch repeats the quoted message.
                const int64_t upper = std::min(redaction.range->upper, link.length);
                if (redaction.range->lower >= 0 && redaction.range->lower < upper)
                    carried.add(Redaction{guid, IntRange{link.start + redaction.range->lower, link.start + upper}});
            }
        }
    }
    return carried;
}

}  // namespace ostrel
