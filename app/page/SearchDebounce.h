#pragma once

// The sidebar's search text and the query the list follows: a change reaches the query
// once typing pauses for 0.18 s; clearing the field reaches it at once.

#include "app/platform/Scheduler.h"

#include <chrono>
#include <functional>
#include <string>

namespace ostrel {

class SearchDebounce {
public:
    static constexpr Scheduler::Duration pause = std::chrono::milliseconds(180);

    // `changed` runs with each new query, on the main thread.
    SearchDebounce(Scheduler& scheduler, std::function<void(const std::string&)> changed);
    ~SearchDebounce();
    SearchDebounce(const SearchDebounce&) = delete;
    SearchDebounce& operator=(const SearchDebounce&) = delete;

    void setSearch(std::string search);
    const std::string& search() const { return search_; }
    const std::string& query() const { return query_; }

private:
    void commit(std::string query);

    Scheduler& scheduler_;
    std::function<void(const std::string&)> changed_;
    Scheduler::Handle pending_;
    std::string search_;
    std::string query_;
};

}  // namespace ostrel
