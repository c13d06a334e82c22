/*
 * Parses reaction references, picks the text a reaction is shown as, and reduces a history of adds
 * and removals to the reactions left standing. The netting works on rows whose target, part and
 * emoji are already filled in, and calls neither of the other two steps. It replays the rows by
 * date, keeping one standing reaction per message, part and reactor key. The functions share no
 * mutable state; the emoji table is built once and only read.
 */
#include "ostrelkit/extraction/Reactions.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace ostrel {
namespace {

struct NettingKey {
    std::string target;
    int64_t part = 0;
    std::string reactor;
    bool operator==(const NettingKey&) const = default;
};

struct NettingKeyHash {
    size_t operator()(const NettingKey& key) const noexcept
    {
        size_t seed = std::hash<std::string>()(key.target);
        seed ^= std::hash<int64_t>()(key.part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        seed ^= std::hash<std::string>()(key.reactor) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

}  // namespace

Reactions::Target Reactions::target(std::string_view reference)
{
    // "p:1/ABC" gives part 1 of "ABC"; "p:x/ABC" gives part 0 of "ABC", and "p:ABC", with no
    // slash, also falls to part 0.
    if (reference.starts_with("p:")) {
        const auto slash = reference.find('/');
        if (slash != std::string_view::npos) {
            const std::string_view number = reference.substr(2, slash - 2);
            int64_t part = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), part);
            // Only a whole decimal integer names a part.
            if (number.empty() || error != std::errc() || end != number.data() + number.size())
                part = 0;
            return {std::string(reference.substr(slash + 1)), part};
        }
        return {std::string(reference.substr(2)), 0};
    }
    if (reference.starts_with("bp:"))
        return {std::string(reference.substr(3)), 0};
    return {std::string(reference), 0};
}

const std::map<int64_t, std::string>& Reactions::tapback()
{
    static const std::map<int64_t, std::string> emojis{
        {2000, "\u2764\uFE0F"}, {2001, "\U0001F44D"}, {2002, "\U0001F44E"},
        {2003, "\U0001F602"},   {2004, "\u203C\uFE0F"}, {2005, "\u2753"},
    };
    return emojis;
}

std::string Reactions::emoji(int64_t base, const std::optional<std::string>& custom)
{
    // The table wins over `custom`, so a custom emoji passed with base 2000 is ignored.
    if (const auto found = tapback().find(base); found != tapback().end())
        return found->second;
    if (base == 2007)
        return "sticker";
    if (custom && !custom->empty())
        return *custom;
    // A bullet stands in when the base is not in the table and the custom emoji is absent or
    // empty.
    return "\u2022";
}

std::vector<std::pair<std::string, Reaction>> Reactions::net(const std::vector<RawReaction>& raw)
{
    // Pointers spare copying the rows; they stay valid because `raw` is not changed here.
    std::vector<const RawReaction*> sorted;
    sorted.reserve(raw.size());
    for (const RawReaction& reaction : raw)
        sorted.push_back(&reaction);
    // Order decides the outcome, since a removal cancels only an add replayed before it. Undated
    // rows, with date 0, come ahead of those with positive dates.
    std::stable_sort(sorted.begin(), sorted.end(), [](const RawReaction* a, const RawReaction* b) {
        return a->dateNS != b->dateNS ? a->dateNS < b->dateNS : a->sequence < b->sequence;
    });

    // The standing reaction of each key, with its place in `order`; a removal leaves its
    // place empty rather than closing the gap, so that a long history stays linear.
    struct Standing {
        Reaction reaction;
        size_t place = 0;
    };
    std::unordered_map<NettingKey, Standing, NettingKeyHash> current;
    std::vector<std::optional<NettingKey>> order;
    for (const RawReaction* reaction : sorted) {
        NettingKey key{reaction->targetGUID, reaction->part, reaction->reactorKey};
        if (reaction->isRemove) {
            // The removed emoji is not compared: a removal cancels whatever is there.
            if (const auto found = current.find(key); found != current.end()) {
                // Slot and map entry go together, so every filled slot has an entry for the final
                // lookup. Adding the same key again later takes a new place at the end.
                order[found->second.place].reset();
                current.erase(found);
            }
            continue;
        }
        Reaction shown{reaction->reactorLabel, reaction->emoji};
        if (const auto found = current.find(key); found != current.end()) {
            found->second.reaction = std::move(shown);  // a later add replaces, keeping its place
            continue;
        }
        // The size is read before the push below, so it is the index this key will get. The key is
        // copied here and moved only afterwards.
        current.emplace(key, Standing{std::move(shown), order.size()});
        order.push_back(std::move(key));
    }

    std::vector<std::pair<std::string, Reaction>> netted;
    netted.reserve(current.size());
    // Results follow the order in which the standing reactions were first added, not the map's
    // unspecified order.
    for (const auto& key : order)
        if (key)
            netted.emplace_back(key->target, current.at(*key).reaction);
    return netted;
}

}  // namespace ostrel
