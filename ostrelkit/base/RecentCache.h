#pragma once

// A small map that keeps the `limit` most recently used entries: a hit moves its entry to
// the end, and an insert past the limit drops the first (least recently used) one. Keys
// only need ==. Not locked: its owner guards it.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

template <class Key, class Value>
class RecentCache {
public:
    explicit RecentCache(size_t limit) : limit_(limit) {}

    std::optional<Value> value(const Key& key)
    {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) {
                auto entry = std::move(entries_[i]);
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                entries_.push_back(std::move(entry));
                return entries_.back().second;
            }
        return std::nullopt;
    }

    void insert(Value value, const Key& key)
    {
        std::erase_if(entries_, [&key](const auto& entry) { return entry.first == key; });
        entries_.emplace_back(key, std::move(value));
        if (entries_.size() > limit_)
            entries_.erase(entries_.begin());
    }

    size_t size() const { return entries_.size(); }
    size_t limit() const { return limit_; }

private:
    std::vector<std::pair<Key, Value>> entries_;  // least recently used first
    size_t limit_;
};

}  // namespace ostrel
