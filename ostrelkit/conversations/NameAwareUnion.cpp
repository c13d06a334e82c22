/*
 * Splits indices into sets through two tables kept in step: `parent` leads an index to its root,
 * and `rootNames` has entries for roots only. Joins come first, then `groups` reads the result.
 * The order of the joins can decide the outcome, since an unnamed set takes on the name of the
 * first named set it joins.
 */
#include "ostrelkit/conversations/NameAwareUnion.h"

#include <algorithm>

namespace ostrel {

NameAwareUnion::NameAwareUnion(std::vector<std::optional<std::string>> setNames) : names(std::move(setNames))
{
    parent.resize(names.size());
    for (size_t i = 0; i < parent.size(); ++i) {
        parent[i] = i;
        TextSet own;
        if (names[i])
            own.insert(*names[i]);
        rootNames.emplace_hint(rootNames.end(), i, std::move(own));
    }
}

size_t NameAwareUnion::find(size_t index)
{
    size_t root = index;
    while (parent[root] != root)
        root = parent[root];
    parent[index] = root;
    return root;
}

// With 0 named "family", 1 unnamed and 2 named "work", joining 0 and 1 leaves {family}; joining 1
// and 2 would then give two names and is refused before either table is touched.
void NameAwareUnion::unite(size_t a, size_t b)
{
    const size_t ra = find(a);
    const size_t rb = find(b);
    if (ra == rb)
        return;
    TextSet joined;
    if (const auto found = rootNames.find(ra); found != rootNames.end())
        joined = found->second;
    if (const auto found = rootNames.find(rb); found != rootNames.end())
        joined.insert(found->second.begin(), found->second.end());
    if (joined.size() >= 2)
        return;
    const size_t smaller = std::min(ra, rb);
    const size_t larger = std::max(ra, rb);
    // A parent is never larger than its index, so the walk in `find` must end.
    parent[larger] = smaller;
    rootNames[smaller] = std::move(joined);
    rootNames.erase(larger);
}

std::vector<std::vector<size_t>> NameAwareUnion::groups()
{
    std::map<size_t, std::vector<size_t>> byRoot;
    for (size_t i = 0; i < parent.size(); ++i) {
        const size_t root = find(i);
        parent[i] = root;
        byRoot[root].push_back(i);
    }
    // Indices are visited in ascending order and a root is its set's smallest index, so
    // each set is already sorted and the map walks the sets by their smallest index.
    std::vector<std::vector<size_t>> sets;
    sets.reserve(byRoot.size());
    for (auto& [root, members] : byRoot)
        sets.push_back(std::move(members));
    return sets;
}

}  // namespace ostrel
