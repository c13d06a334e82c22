#pragma once

// The system's log, one logger per category.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The system's log: one logger per category under the subsystem "org.ostrel.Ostrel",
// written to syslog (journald) and, when OSTREL_LOG=stderr, also to standard error.
// Messages name rows, counts and codes; they never carry message text.
class Log {
public:
    enum class Level { debug, info, error, fault };

    struct Line {
        Level level;
        std::string category;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    static constexpr std::string_view subsystem = "org.ostrel.Ostrel";

    explicit Log(std::string category) : category_(std::move(category)) {}

    const std::string& category() const { return category_; }

    void write(Level level, std::string_view message) const;
    void debug(std::string_view message) const { write(Level::debug, message); }
    void info(std::string_view message) const { write(Level::info, message); }
    void error(std::string_view message) const { write(Level::error, message); }

    // While a Capture lives, every line of every logger goes to it instead of the system
    // log (tests look at what was logged). Captures do not nest.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<Line> lines() const;

    private:
        friend class Log;
        mutable std::mutex mutex_;
        std::vector<Line> lines_;
    };

private:
    std::string category_;
};

}  // namespace ostrel
