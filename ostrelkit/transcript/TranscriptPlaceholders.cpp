/*
 * Finds attachment placeholders such as "[photo]" in message bodies, for two separate uses. One
 * function tells which placeholder kinds occur anywhere in a set of bodies, so that a legend can
 * name them. The other turns one body into a list of substitutions that cut the placeholders out
 * and tidy the blanks around them. It only marks units of the source and describes ranges, in
 * ascending order and without overlap, and leaves the body itself unchanged.
 */
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/transcript/Transcript.h"

#include <unicode/regex.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>
#include <mutex>

namespace ostrel::Transcript {
namespace {

// Matched exactly, case included. No token contains another ("[location]" does not occur in
// "[shared location]"), so their order is free. An audio placeholder that carries text, "[audio:
// \"…", is not among them and stays in the body.
constexpr std::array<std::u16string_view, 10> strippedTokens{
    u"[photo]", u"[video]", u"[gif]", u"[audio]", u"[pdf]", u"[contact]",
    u"[attachment]", u"[shared location]", u"[sticker]", u"[location]",
};

// A Genmoji placeholder carries its description: "[genmoji: a happy cat]".
const icu::RegexPattern* genmojiPattern()
{
    // Compiled once, on first use, and shared from then on. A failed compilation is kept as null,
    // which callers must check.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString(u"\\[genmoji: [^\\]]*\\]"), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

struct LegendEntry {
    std::string_view token;
    std::array<std::string_view, 2> shownBy;  // an empty second text means only one
};

// The order here is the order of the returned tokens.
constexpr std::array<LegendEntry, 11> legend{{
    {"[photo]", {"[photo]", ""}},
    {"[video]", {"[video]", ""}},
    {"[gif]", {"[gif]", ""}},
    {"[audio]", {"[audio]", "[audio: \""}},
    {"[pdf]", {"[pdf]", ""}},
    {"[contact]", {"[contact]", ""}},
    {"[location]", {"[location]", ""}},
    {"[shared location]", {"[shared location]", ""}},
    {"[sticker]", {"[sticker]", ""}},
    {"[genmoji: \u2026]", {"[genmoji: ", ""}},
    {"[attachment]", {"[attachment]", ""}},
}};

bool isSpaceOrTabUnit(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

std::vector<std::string> legendTokens(std::span<const std::string> bodies)
{
    const std::vector<std::string_view> views(bodies.begin(), bodies.end());
    return legendTokens(std::span<const std::string_view>(views));
}

// Tokens come back in legend order, each at most once, wherever they stood: the bodies "[gif]" and
// "[photo]" give "[photo]", "[gif]".
std::vector<std::string> legendTokens(std::span<const std::string_view> bodies)
{
    std::array<bool, legend.size()> found{};
    size_t remaining = legend.size();
    for (const std::string_view body : bodies) {
        if (remaining == 0)
            break;
        // Every text in the legend starts with a bracket, so a body without one can skip all the
        // searches.
        if (body.find('[') == std::string::npos)
            continue;
        for (size_t i = 0; i < legend.size(); ++i) {
            if (found[i])
                continue;
            for (const std::string_view text : legend[i].shownBy) {
                // An empty text would be found in any body and so must be passed over.
                if (!text.empty() && body.find(text) != std::string::npos) {
                    found[i] = true;
                    --remaining;
                    break;
                }
            }
        }
    }
    std::vector<std::string> tokens;
    for (size_t i = 0; i < legend.size(); ++i)
        if (found[i])
            tokens.emplace_back(legend[i].token);
    return tokens;
}

// Works in three steps: mark the units of all placeholders, trim both ends, then collapse the runs
// between. "Hi [photo]  there" gives one substitution, units 2 to 12 by a single space, which
// leaves "Hi there".
std::vector<BodySplice::Substitution> placeholderStripSubstitutions(U16View source)
{
    std::vector<BodySplice::Substitution> result;
    const size_t length = source.size();
    if (length == 0)
        return result;

    std::vector<bool> marked(length, false);
    for (const std::u16string_view token : strippedTokens) {
        for (size_t at = source.find(token); at != U16View::npos; at = source.find(token, at + token.size())) {
            std::fill(marked.begin() + static_cast<ptrdiff_t>(at),
                      marked.begin() + static_cast<ptrdiff_t>(at + token.size()), true);
        }
    }
    if (const icu::RegexPattern* pattern = genmojiPattern();
        pattern != nullptr && source.find(u"[genmoji: ") != U16View::npos) {
        // Aliases the source without copying it. ICU counts in UTF-16 units, so match offsets
        // index `marked` directly.
        const icu::UnicodeString text(false, source.data(), static_cast<int32_t>(length));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
        while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (U_SUCCESS(status) && start >= 0 && end > start) {
                std::fill(marked.begin() + start, marked.begin() + end, true);
            }
        }
    }

    // A unit that stays: unmarked, and a surrogate or not white space. Surrogates count as
    // content on their own, so no scalar outside the BMP is ever cut in half.
    auto isContent = [&](size_t i) {
        const char16_t unit = source[i];
        return !marked[i] && (U16_IS_SURROGATE(unit) || !Extractor::pythonWhitespace(unit));
    };
    size_t start = 0;
    while (start < length && !isContent(start))
        ++start;
    if (start == length) {
        result.push_back({IntRange{0, static_cast<int64_t>(length)}, U16String(), false});
        return result;
    }
    size_t end = length;
    // Stops after `start` at the latest, since that unit is content.
    while (end > start && !isContent(end - 1))
        --end;

    if (start > 0)
        result.push_back({IntRange{0, static_cast<int64_t>(start)}, U16String(), false});
    size_t i = start;
    while (i < end) {
        // Only spaces and tabs join a run here, so line feeds between content survive, unlike at
        // the ends.
        if (!marked[i] && !isSpaceOrTabUnit(source[i])) {
            ++i;
            continue;
        }
        const size_t runStart = i;
        while (i < end && (marked[i] || isSpaceOrTabUnit(source[i])))
            ++i;
        // A lone space is already what the run would become. A lone tab is still replaced, and a
        // placeholder between two letters leaves a space: "a[gif]b" becomes "a b".
        const bool singleSpace = i - runStart == 1 && !marked[runStart] && source[runStart] == u' ';
        if (!singleSpace)
            result.push_back({IntRange{static_cast<int64_t>(runStart), static_cast<int64_t>(i)}, U16String(u" "), false});
    }
    if (end < length)
        result.push_back({IntRange{static_cast<int64_t>(end), static_cast<int64_t>(length)}, U16String(), false});
    return result;
}

}  // namespace ostrel::Transcript
