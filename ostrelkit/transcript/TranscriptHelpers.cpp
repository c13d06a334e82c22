/*
 * Supplies the small pieces the transcript writers share: the alias map, number and reaction
 * texts, counts, and the conversion of a long text to UTF-8 in parallel. Each function works from
 * its arguments alone and keeps no state between calls.
 */
#include "ostrelkit/transcript/Transcript.h"

#include "ostrelkit/base/FreshMemory.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <set>

namespace ostrel::Transcript {

AliasMap anonymizationMap(std::span<const MessageRecord> records, const KnownNames& knownNames)
{
    std::vector<std::string_view> names;
    std::set<std::string_view> seen;
    auto collect = [&](std::string_view name) {
        if (seen.insert(name).second)
            names.push_back(name);
    };
    for (const MessageRecord& record : records) {
        collect(record.speaker);
        for (const Reaction& reaction : record.reactions)
            collect(reaction.by);
    }
    for (const auto& [key, known] : knownNames)  // a std::map iterates in plain string order
        collect(key);
    const auto me = std::find(names.begin(), names.end(), "Me");
    // The rotation moves "Me" to the front and keeps the order of the others: Ana, Me, Bo becomes
    // Me, Ana, Bo, numbered P1, P2, P3.
    if (me != names.end())
        std::rotate(names.begin(), me, me + 1);

    AliasMap aliases;
    for (size_t i = 0; i < names.size(); ++i)
        aliases.emplace(std::string(names[i]), std::string("P").append(std::to_string(i + 1)));
    return aliases;
}

std::string comma(int64_t value)
{
    const std::string digits = std::to_string(value);
    std::string reversed;
    reversed.reserve(digits.size() + digits.size() / 3);
    size_t taken = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits are taken from the right, with a comma before every further group of three. The
        // digit test keeps the sign clear of one: -123456 gives "-123,456", not "-,123,456".
        if (taken > 0 && taken % 3 == 0 && *it >= '0' && *it <= '9')
            reversed += ',';
        reversed += *it;
        ++taken;
    }
    return {reversed.rbegin(), reversed.rend()};
}

std::string formatReactions(std::span<const Reaction> reactions, const AliasMap& aliases)
{
    if (reactions.empty())
        return {};
    // One space here and one before each bracket make the two spaces that set off the first item.
    std::string result = " ";
    for (const Reaction& reaction : reactions) {
        const auto alias = aliases.find(reaction.by);
        result += " [";
        result += alias != aliases.end() ? alias->second : reaction.by;
        result += ": ";
        result += reaction.emoji;
        result += ']';
    }
    return result;
}

Stats stats(std::span<const MessageRecord> records)
{
    Stats result;
    result.messages = static_cast<int64_t>(records.size());
    for (const MessageRecord& record : records) {
        result.reactions += static_cast<int64_t>(record.reactions.size());
        if (record.hadAttachment)
            ++result.withAttachments;
    }
    return result;
}

std::string utf8Text(U16View text, size_t pieceUnits, unsigned threads)
{
    if (threads == 1)
        return toUtf8(text);
    // Each entry begins a piece. With 10 units and pieces of 4 the starts are 0, 4 and 8; if a
    // surrogate pair lies at 3 and 4, the second start becomes 5. The check below drops a start
    // that repeats the last one or reaches the end, so no piece is empty.
    std::vector<size_t> starts{0};
    for (size_t at = std::max<size_t>(pieceUnits, 1); at < text.size(); at += std::max<size_t>(pieceUnits, 1)) {
        size_t start = at;
        if (U16_IS_LEAD(text[start - 1]) && U16_IS_TRAIL(text[start]))
            ++start;  // the pair stays whole
        if (start > starts.back() && start < text.size())
            starts.push_back(start);
    }
    if (starts.size() == 1)
        return toUtf8(text);
    std::vector<std::string> pieces(starts.size());
    // Each task writes only its own slot, so the pieces need no lock and are joined in text order.
    runTasks(starts.size(), threads, [&](size_t i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        pieces[i] = toUtf8(text.substr(starts[i], end - starts[i]));
    });
    size_t bytes = 0;
    for (const std::string& piece : pieces)
        bytes += piece.size();
    std::string joined;
    // Reserving the full size first means the memory passed to faultIn is the memory the appends
    // then fill, with no reallocation.
    joined.reserve(bytes);
    faultIn(joined.data(), bytes, threads);
    for (const std::string& piece : pieces)
        joined += piece;
    return joined;
}

}  // namespace ostrel::Transcript
