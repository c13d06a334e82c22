#include "ostrelkit/transcript/Transcript.h"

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

}  // namespace ostrel::Transcript
