/*
 * Turns the transcript's marks and counts into row values and words, keeping no state between
 * calls. items merges the flagged and redacted marks by position, cuts each flagged excerpt out of
 * the text and passes it through masked before it becomes a row's detail. The other functions word
 * the titles, counts and notes around the rows from their arguments alone.
 */
#include "app/page/ReviewListItems.h"

#include "ostrelkit/detection/SecretCategoryText.h"

#include <algorithm>
#include <string>
#include <map>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace ostrel::ReviewListRules {

namespace {

// Showing the last four characters of anything shorter would give most of a door code or a
// short password away.
constexpr size_t shortestWithEnding = 12;
constexpr size_t endingLength = 4;
constexpr std::string_view eightBullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

U16View excerptAt(U16View text, Transcript::OutputRange range)
{
    // Checked before the casts: a negative number would become a huge size_t, and substr throws
    // when the start lies past the end. A range that ends exactly at text.size() passes. A
    // rejected one gives an empty view, which masked shows as four bullets.
    if (range.location < 0 || range.length < 0 || range.end() > static_cast<int64_t>(text.size()))
        return {};
    return text.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
}

}  // namespace

std::string_view title(SecretCategory category)
{
    switch (category) {
    case SecretCategory::password: return "Password";
    case SecretCategory::ssn: return "Social Security number";
    case SecretCategory::creditCard: return "Card number";
    case SecretCategory::seedPhrase: return "Crypto seed phrase";
    case SecretCategory::apiKey: return "API key";
    case SecretCategory::standingCode: return "Door or PIN code";
    case SecretCategory::bankAccount: return "Bank account";
    case SecretCategory::idNumber: return "ID number";
    case SecretCategory::recoveryKey: return "Recovery key or backup code";
    case SecretCategory::invisibleInk: return "Invisible Ink message";
    }
    // Reached when the value matches none of the cases. There is no default label, so compilers
    // can warn about an enumerator left out above.
    return "Password";
}

std::string masked(U16View excerpt)
{
    const U16View trimmed = trimWhitespaceAndNewlines(excerpt);
    // Characters as the reader sees them: an emoji or an accented letter is one.
    const std::vector<size_t> boundaries = graphemeBoundaries(trimmed);
    // n characters have n + 1 boundaries, the start and the end included. This relies on at least
    // one boundary even for empty text: 0 - 1 would wrap to a huge count and pass the length test
    // below.
    const size_t count = boundaries.size() - 1;
    // Spaces and dashes inside the text count towards the length here: "12-34-56-78" has 11
    // characters and shows bullets only, while "1234 5678 9012" has 14 and shows its ending.
    if (count < shortestWithEnding)
        return std::string(bullets);
    // The ending is the item's own last four characters: the spaces and dashes that group a
    // number are passed over, so a bank account reads "ending 3351", not "ending 3 51".
    std::u16string ending;
    size_t kept = 0;
    // Walks back from the end, with `at` one past the character looked at. For a text ending in
    // "12 34" it takes 4 and 3, passes over the space, then takes 2 and 1; inserting at the front
    // gives "1234". With fewer than four characters other than separators, the ending is simply
    // shorter.
    for (size_t at = count; at > 0 && kept < endingLength; --at) {
        const U16View character = trimmed.substr(boundaries[at - 1], boundaries[at] - boundaries[at - 1]);
        UChar32 first = 0;
        U16_GET(character.data(), 0, 0, static_cast<int32_t>(character.size()), first);
        // The size test limits this to characters made of a single code point: a space or dash
        // carrying a combining mark is longer than its first code point and is kept as part of the
        // ending.
        if (character.size() == static_cast<size_t>(U16_LENGTH(first)) &&
            (u_isUWhiteSpace(first) || u_charType(first) == U_DASH_PUNCTUATION))
            continue;
        ending.insert(0, character);
        ++kept;
    }
    return std::string(eightBullets) + toUtf8(ending);
}

std::vector<ReviewListItem> items(std::span<const Transcript::HighlightMark> detected,
                                  std::span<const Transcript::RedactedMark> redacted, U16View text, size_t limit)
{
    // Ordered by their ids first, so the rows themselves are made only for those kept.
    struct Place {
        int64_t location;
        ReviewListItem::Id id;
    };
    std::vector<Place> order;
    order.reserve(detected.size() + redacted.size());
    for (size_t i = 0; i < detected.size(); ++i)
        order.push_back({detected[i].outputRange.location, {ReviewListItem::Kind::flagged, i}});
    for (size_t j = 0; j < redacted.size(); ++j)
        order.push_back({redacted[j].outputRange.location, {ReviewListItem::Kind::redaction, j}});
    // Flagged places were pushed first, so the sort must be stable to keep them ahead on a tie:
    // flagged at 5 and 9 with a redaction at 5 come out as flagged 5, redaction 5, flagged 9.
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) { return a.location < b.location; });

    std::vector<ReviewListItem> rows;
    // The smaller of the two, because `limit` may be SIZE_MAX and reserving that many would throw.
    rows.reserve(std::min(order.size(), limit));
    for (size_t at = 0; at < order.size() && rows.size() < limit; ++at) {
        // The index is the mark's place in its own input list, not in the sorted order, so it
        // still finds the right mark after sorting.
        const ReviewListItem::Id id = order[at].id;
        if (id.kind == ReviewListItem::Kind::flagged) {
            const Transcript::HighlightMark& mark = detected[id.index];
            rows.push_back({.id = id,
                            .range = mark.outputRange,
                            .title = std::string(title(mark.category)),
                            .detail = masked(excerptAt(text, mark.outputRange)),
                            .symbol = std::string(reviewSymbol(mark.category)),
                            .detected = mark,
                            .redacted = std::nullopt});
        } else {
            const Transcript::RedactedMark& mark = redacted[id.index];
            rows.push_back({.id = id,
                            .range = mark.outputRange,
                            .title = std::string(redactedTitle),
                            .detail = std::string(redactedDetail),
                            .symbol = std::string(redactedSymbol),
                            .detected = std::nullopt,
                            .redacted = mark});
        }
    }
    return rows;
}

std::vector<std::string> repeatSuffixes(std::span<const std::string> labels)
{
    // The keys are views into `labels`, which stays unchanged for the whole call; the suffixes
    // returned own their text.
    std::map<std::string_view, size_t> total;
    for (const std::string& label : labels)
        ++total[label];
    std::map<std::string_view, size_t> seen;
    std::vector<std::string> suffixes;
    suffixes.reserve(labels.size());
    for (const std::string& label : labels) {
        const size_t of = total[label];
        // Only shared labels are counted in `seen`: the labels A, B, A give ", 1 of 2", nothing
        // and ", 2 of 2".
        suffixes.push_back(of < 2 ? std::string() : ", " + std::to_string(++seen[label]) + " of " + std::to_string(of));
    }
    return suffixes;
}

std::string summary(int64_t found, int64_t redacted)
{
    if (found > 0 && redacted > 0)
        return std::to_string(found) + " found \u00b7 " + std::to_string(redacted) + " redacted";
    if (found > 0)
        return std::to_string(found) + " found";
    if (redacted > 0)
        return std::to_string(redacted) + " redacted";
    return "Nothing flagged";
}

std::optional<std::string> moreNote(size_t rows)
{
    if (rows <= shownRows)
        return std::nullopt;
    // The test above keeps this unsigned subtraction from wrapping: 13 rows leave 13 - 8 = 5.
    return std::to_string(rows - shownRows) + " more in the transcript";
}

std::optional<std::string> redactAllTitle(int64_t found)
{
    if (found < 2)
        return std::nullopt;
    return "Redact All " + std::to_string(found);
}

std::string redactAllSpoken(int64_t found)
{
    return "Redact All, " + std::to_string(found) + " items";
}

}  // namespace ostrel::ReviewListRules
