/*
 * Holds a typed search back until a pause and calls back only when it differs from the last query.
 */
#include "app/page/SearchDebounce.h"

namespace ostrel {

SearchDebounce::SearchDebounce(Scheduler& scheduler, std::function<void(const std::string&)> changed)
    : scheduler_(scheduler), changed_(std::move(changed))
{
}

SearchDebounce::~SearchDebounce()
{
    pending_.cancel();
}

void SearchDebounce::setSearch(std::string search)
{
    if (search == search_)
        return;
    search_ = std::move(search);
    // Cancelled before the emptiness test, so a waiting search is dropped when the field is
    // cleared too.
    pending_.cancel();
    if (search_.empty()) {
        commit({});
        return;
    }
    pending_ = scheduler_.schedule(pause, [this] { commit(search_); });
}

void SearchDebounce::commit(std::string query)
{
    if (query == query_)
        return;
    query_ = std::move(query);
    if (changed_)
        changed_(query_);
}

}  // namespace ostrel
