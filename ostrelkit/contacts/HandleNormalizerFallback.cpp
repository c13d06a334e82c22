#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/base/Text.h"

#include <deque>
#include <set>
#include <unordered_map>

namespace ostrel::ContactsMap {
namespace {

// The last nine number characters of a "+" text that has more than eight of them: the part
// of a phone number that stays the same whichever country code it was read under.
std::optional<std::string> lastNineDigits(std::string_view text)
{
    if (!text.starts_with('+'))
        return std::nullopt;
    std::deque<std::string> last;
    size_t count = 0;
    for (const std::string_view character : graphemes(text)) {
        if (isNumber(character)) {
            last.emplace_back(character);
            if (last.size() > 9)
                last.pop_front();
            ++count;
        }
    }
    if (count <= 8)
        return std::nullopt;
    std::string nine;
    for (const auto& part : last)
        nine += part;
    return nine;
}

struct IndexedKey {
    std::string key;
    std::optional<std::string> code;
};

}  // namespace

NamesAndContactIDs withNationalFallback(std::map<std::string, std::string> names,
                                        std::map<std::string, std::string> contactIDs,
                                        const std::vector<std::string>& handles)
{
    // Built once before any handle is added, so a handle named here never becomes a
    // candidate for a later one.
    std::unordered_map<std::string, std::vector<IndexedKey>> index;
    for (const auto& [key, name] : names)
        if (auto nine = lastNineDigits(key))
            index[*nine].push_back(IndexedKey{key, callingCode(key)});

    std::set<std::string_view> seen;
    for (const std::string& handle : handles) {
        if (!seen.insert(handle).second || names.contains(handle))
            continue;
        const auto nine = lastNineDigits(handle);
        if (!nine)
            continue;
        const auto code = callingCode(handle);
        if (!code)
            continue;
        const auto entry = index.find(*nine);
        if (entry == index.end())
            continue;

        const IndexedKey* first = nullptr;
        std::set<std::string> identities;
        for (const IndexedKey& candidate : entry->second) {
            if (candidate.code == code)
                continue;  // same country, different number
            if (!first)
                first = &candidate;
            const auto id = contactIDs.find(candidate.key);
            if (id != contactIDs.end()) {
                identities.insert(id->second);
            } else {
                const auto name = names.find(candidate.key);
                identities.insert("name:" + (name != names.end() ? name->second : std::string()));
            }
        }
        if (identities.size() != 1)
            continue;

        if (const auto name = names.find(first->key); name != names.end())
            names[handle] = name->second;
        else
            names.erase(handle);
        if (const auto id = contactIDs.find(first->key); id != contactIDs.end())
            contactIDs[handle] = id->second;
        else
            contactIDs.erase(handle);
    }
    return {std::move(names), std::move(contactIDs)};
}

Resolution resolve(const std::map<int64_t, std::string>& handleLabels,
                   const std::map<std::string, std::string>& contacts, std::string_view region)
{
    const HandleNormalizer normalize{std::string(region)};
    std::vector<std::string> normalized;
    normalized.reserve(handleLabels.size());
    for (const auto& [row, label] : handleLabels)
        normalized.push_back(normalize(label));

    const auto extended = withNationalFallback(contacts, {}, normalized).names;
    Resolution resolution;
    size_t i = 0;
    for (const auto& [row, label] : handleLabels) {
        const auto name = extended.find(normalized[i++]);
        if (name != extended.end()) {
            resolution.resolved[row] = name->second;
            ++resolution.matched;
        } else {
            resolution.resolved[row] = label;
        }
    }
    return resolution;
}

}  // namespace ostrel::ContactsMap
