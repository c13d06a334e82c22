#pragma once

// Attribute runs over a UTF-16 text: sorted, non-overlapping ranges that each carry one value.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

// A range of UTF-16 units, location and length.
struct UnitRange {
    int64_t location = 0;
    int64_t length = 0;

    constexpr int64_t end() const { return location + length; }
    bool operator==(const UnitRange&) const = default;
};

// One value over a range of the text.
template <class Value>
struct Run {
    int64_t location = 0;
    int64_t length = 0;
    Value value{};

    int64_t end() const { return location + length; }
    UnitRange range() const { return {location, length}; }
    bool operator==(const Run&) const = default;
};

// Runs of one attribute, in text order, never overlapping. A later assignment wins where
// it covers an earlier one, as setting an attribute over a range does; adjacent runs of
// equal value are one run, so a walk sees each maximal run once.
template <class Value>
class Runs {
public:
    const std::vector<Run<Value>>& all() const { return runs_; }
    bool empty() const { return runs_.empty(); }
    size_t size() const { return runs_.size(); }

    // Sets `value` over [location, location + length). Appending after the last run costs
    // nothing more than a push; anything else splices.
    void assign(int64_t location, int64_t length, Value value)
    {
        if (length <= 0)
            return;
        const int64_t end = location + length;
        if (runs_.empty() || runs_.back().end() <= location) {
            if (!runs_.empty() && runs_.back().end() == location && runs_.back().value == value)
                runs_.back().length += length;
            else
                runs_.push_back({location, length, std::move(value)});
            return;
        }
        std::vector<Run<Value>> kept;
        kept.reserve(runs_.size() + 2);
        auto first = std::lower_bound(runs_.begin(), runs_.end(), location,
                                      [](const Run<Value>& run, int64_t at) { return run.end() <= at; });
        kept.insert(kept.end(), runs_.begin(), first);
        auto it = first;
        if (it != runs_.end() && it->location < location)
            kept.push_back({it->location, location - it->location, it->value});
        push(kept, {location, length, value});
        while (it != runs_.end() && it->location < end) {
            if (it->end() > end)
                push(kept, {end, it->end() - end, it->value});
            ++it;
        }
        for (; it != runs_.end(); ++it)
            push(kept, *it);
        runs_ = std::move(kept);
    }

    // Removes the value from a range.
    void clear(int64_t location, int64_t length)
    {
        if (length <= 0 || runs_.empty())
            return;
        const int64_t end = location + length;
        std::vector<Run<Value>> kept;
        kept.reserve(runs_.size() + 1);
        for (const Run<Value>& run : runs_) {
            if (run.end() <= location || run.location >= end) {
                kept.push_back(run);
                continue;
            }
            if (run.location < location)
                kept.push_back({run.location, location - run.location, run.value});
            if (run.end() > end)
                kept.push_back({end, run.end() - end, run.value});
        }
        runs_ = std::move(kept);
    }

    // The run that covers `position`, if any.
    const Run<Value>* at(int64_t position) const
    {
        auto it = std::upper_bound(runs_.begin(), runs_.end(), position,
                                   [](int64_t at, const Run<Value>& run) { return at < run.location; });
        if (it == runs_.begin())
            return nullptr;
        --it;
        return position < it->end() ? &*it : nullptr;
    }

    // The runs that reach into [location, location + length), clipped to it, in order.
    std::vector<Run<Value>> within(int64_t location, int64_t length) const
    {
        std::vector<Run<Value>> found;
        const int64_t end = location + length;
        auto it = std::lower_bound(runs_.begin(), runs_.end(), location,
                                   [](const Run<Value>& run, int64_t at) { return run.end() <= at; });
        for (; it != runs_.end() && it->location < end; ++it) {
            const int64_t from = std::max(it->location, location);
            const int64_t to = std::min(it->end(), end);
            if (to > from)
                found.push_back({from, to - from, it->value});
        }
        return found;
    }

    // `top` laid over these runs in one pass: where both have a value, `top`'s wins.
    void overlay(const Runs& top)
    {
        if (top.empty())
            return;
        std::vector<Run<Value>> merged;
        merged.reserve(runs_.size() + top.runs_.size() * 2);
        size_t b = 0;
        int64_t covered = INT64_MIN;  // base units before this are already settled
        for (const Run<Value>& over : top.runs_) {
            while (b < runs_.size() && runs_[b].location < over.location) {
                const Run<Value>& base = runs_[b];
                const int64_t from = std::max(base.location, covered);
                const int64_t to = std::min(base.end(), over.location);
                if (to > from)
                    push(merged, {from, to - from, base.value});
                if (base.end() > over.location)
                    break;
                ++b;
            }
            push(merged, over);
            covered = over.end();
            while (b < runs_.size() && runs_[b].end() <= covered)
                ++b;
        }
        for (; b < runs_.size(); ++b) {
            const Run<Value>& base = runs_[b];
            const int64_t from = std::max(base.location, covered);
            if (base.end() > from)
                push(merged, {from, base.end() - from, base.value});
        }
        runs_ = std::move(merged);
    }

    void reserve(size_t count) { runs_.reserve(count); }

    // Runs appended from another list whose positions start `shift` units further on.
    void append(const Runs& other, int64_t shift)
    {
        // Grows geometrically: a page is joined from hundreds of parts, and reserving the
        // exact size each time would copy everything joined so far once per part.
        if (runs_.capacity() - runs_.size() < other.runs_.size())
            runs_.reserve(std::max(runs_.size() + other.runs_.size(), runs_.capacity() * 2));
        for (const Run<Value>& run : other.runs_)
            push(runs_, {run.location + shift, run.length, run.value});
    }

    // Replaces [location, location + removed) with `inserted` units whose runs are
    // `replacement`'s (positions relative to the start of the inserted units); everything
    // after moves by inserted - removed.
    void splice(int64_t location, int64_t removed, int64_t inserted, const Runs& replacement)
    {
        const int64_t end = location + removed;
        const int64_t shift = inserted - removed;
        std::vector<Run<Value>> result;
        result.reserve(runs_.size() + replacement.runs_.size());
        size_t i = 0;
        for (; i < runs_.size() && runs_[i].location < location; ++i) {
            Run<Value> run = runs_[i];
            run.length = std::min(run.end(), location) - run.location;
            push(result, run);
        }
        for (const Run<Value>& run : replacement.runs_) {
            const int64_t from = std::max<int64_t>(run.location, 0);
            const int64_t to = std::min(run.end(), inserted);
            if (to > from)
                push(result, {location + from, to - from, run.value});
        }
        for (i = 0; i < runs_.size(); ++i) {
            const Run<Value>& run = runs_[i];
            if (run.end() <= end)
                continue;
            const int64_t from = std::max(run.location, end);
            push(result, {from + shift, run.end() - from, run.value});
        }
        runs_ = std::move(result);
    }

    bool operator==(const Runs&) const = default;

private:
    static void push(std::vector<Run<Value>>& into, Run<Value> run)
    {
        if (run.length <= 0)
            return;
        if (!into.empty() && into.back().end() == run.location && into.back().value == run.value) {
            into.back().length += run.length;
            return;
        }
        into.push_back(std::move(run));
    }

    std::vector<Run<Value>> runs_;
};

}  // namespace ostrel
