#pragma once

// Settings held in memory only, for tests and tools.

#include "ostrelkit/platform/Settings.h"

#include <map>
#include <mutex>
#include <variant>

namespace ostrel {

// Settings held in memory only, for tests and for tools that must not touch the user's
// own settings. Safe to use from several threads.
class MemorySettings final : public Settings {
public:
    bool contains(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<Data> data(std::string_view key) const override;

    void setString(std::string_view key, std::string_view value) override;
    void setBoolean(std::string_view key, bool value) override;
    void setData(std::string_view key, const Data& value) override;
    void remove(std::string_view key) override;

    // Every key that holds a value, in key order.
    std::vector<std::string> keys() const;
    // How many times a value was set or removed: tests check that a read wrote nothing.
    size_t writeCount() const;

private:
    using Value = std::variant<std::string, bool, Data>;

    template <class T>
    std::optional<T> get(std::string_view key) const;
    void put(std::string_view key, Value value);

    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
    size_t writes_ = 0;
};

}  // namespace ostrel
