/*
 * Turns a comma-separated command-line list into a category set; the two public functions differ
 * only in the set type, the name lookup and the noun used in the error.
 */
#include "tools/kit/Categories.h"

#include "tools/kit/Command.h"

#include <sstream>

namespace ostrel::kit {
namespace {

// "all" and "none" count only as the whole list. Empty pieces are skipped, so "ssn,,password"
// gives two entries and "" an empty set.
template <class Set, class Parse>
Set parseList(const std::string& list, Set all, std::string_view what, Parse&& parse)
{
    if (list == "all")
        return all;
    Set set;
    if (list == "none")
        return set;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        if (name.empty())
            continue;
        const auto category = parse(name);
        if (!category)
            throw UsageError("unknown " + std::string(what) + " " + name);
        set.insert(*category);
    }
    return set;
}

}  // namespace

ScrubberCategorySet parseRemovals(const std::string& list)
{
    return parseList(list, ScrubberCategorySet::all(), "removal",
                     [](const std::string& name) { return scrubberCategoryFromRawValue(name); });
}

SecretCategorySet parseFlags(const std::string& list)
{
    return parseList(list, SecretCategorySet::all(), "flag category",
                     [](const std::string& name) { return secretCategoryFromRawValue(name); });
}

}  // namespace ostrel::kit
