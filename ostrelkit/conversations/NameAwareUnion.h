#pragma once

// A union-find that never joins two differently named sets, for grouping group chats.

#include "ostrelkit/base/Text.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A union-find over the indices 0 to n-1 that never joins two sets carrying two different
// names: a named set and an unnamed one may join, two sets named alike may join, but
// "family" and "work" stay apart. The root of a set is always its smallest index.
struct NameAwareUnion {
    std::vector<size_t> parent;           // an index whose parent is itself is a root
    std::map<size_t, TextSet> rootNames;  // the names of each root's set; roots only
    std::vector<std::optional<std::string>> names;

    // Every index starts as its own root carrying its own name, if any.
    explicit NameAwareUnion(std::vector<std::optional<std::string>> names);

    // The root of the index's set; the index is then pointed straight at it.
    size_t find(size_t index);

    // Joins the two sets unless together they would carry two names; a refused join
    // changes nothing. (`union` itself is a keyword.)
    void unite(size_t a, size_t b);

    // The sets, each in ascending index order, ordered by their smallest index.
    std::vector<std::vector<size_t>> groups();
};

}  // namespace ostrel
