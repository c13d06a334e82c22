/*
 * Keeps settings in one ordered map from key to a variant of string, bool or Data. The typed
 * setters go through put and the typed getters through get. One mutex guards both the map and the
 * write counter.
 */
#include "ostrelkit/platform/MemorySettings.h"

namespace ostrel {

template <class T>
std::optional<T> MemorySettings::get(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    // A value of another type reads as absent: after setBoolean("a", true), string("a") gives
    // nullopt although contains("a") is true.
    if (const T* value = std::get_if<T>(&found->second))
        return *value;
    return std::nullopt;
}

void MemorySettings::put(std::string_view key, Value value)
{
    std::lock_guard lock(mutex_);
    // Replaces an existing value even when its type differs.
    values_.insert_or_assign(std::string(key), std::move(value));
    ++writes_;
}

bool MemorySettings::contains(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

std::optional<std::string> MemorySettings::string(std::string_view key) const { return get<std::string>(key); }
std::optional<bool> MemorySettings::boolean(std::string_view key) const { return get<bool>(key); }
std::optional<Settings::Data> MemorySettings::data(std::string_view key) const { return get<Data>(key); }

void MemorySettings::setString(std::string_view key, std::string_view value) { put(key, std::string(value)); }
void MemorySettings::setBoolean(std::string_view key, bool value) { put(key, value); }
void MemorySettings::setData(std::string_view key, const Data& value) { put(key, value); }

void MemorySettings::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (const auto found = values_.find(key); found != values_.end())
        values_.erase(found);
    // Counts the call even when the key was absent, so removing a missing key still raises the
    // count by one.
    ++writes_;
}

std::vector<std::string> MemorySettings::keys() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> all;
    // The map iterates in key order, which gives the result its sorting.
    for (const auto& [key, value] : values_)
        all.push_back(key);
    return all;
}

size_t MemorySettings::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace ostrel
