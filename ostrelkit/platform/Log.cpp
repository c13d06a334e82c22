/*
 * Routes each log line to one of two places. If the shared atomic pointer holds a Capture, the
 * line is appended there and goes no further; otherwise it goes to syslog, and also to standard
 * error when the environment asks for it. Capture's constructor sets that pointer and its
 * destructor clears it.
 */
#include "ostrelkit/platform/Log.h"

#include "ostrelkit/platform/Environment.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>

namespace ostrel {
namespace {

std::atomic<Log::Capture*> capture{nullptr};

int priority(Log::Level level)
{
    switch (level) {
    case Log::Level::debug: return LOG_DEBUG;
    case Log::Level::info: return LOG_INFO;
    case Log::Level::error: return LOG_ERR;
    case Log::Level::fault: return LOG_CRIT;
    }
    return LOG_INFO;
}

bool alsoToStandardError()
{
    // Evaluated once, at the first line that reaches syslog; later changes to OSTREL_LOG have no
    // effect.
    static const bool enabled = [] {
        return Environment::process().variable("OSTREL_LOG") == "stderr";
    }();
    return enabled;
}

void openSystemLog()
{
    static std::once_flag once;
    // openlog keeps the pointer: the identity must live for the process.
    std::call_once(once, [] { openlog(Log::subsystem.data(), LOG_PID, LOG_USER); });
}

}  // namespace

void Log::write(Level level, std::string_view message) const
{
    if (Capture* sink = capture.load()) {
        std::lock_guard lock(sink->mutex_);
        sink->lines_.push_back({level, category_, std::string(message)});
        return;
    }
    openSystemLog();
    // The explicit length is needed because a string_view need not end in a null character.
    syslog(priority(level), "[%s] %.*s", category_.c_str(), static_cast<int>(message.size()), message.data());
    if (alsoToStandardError())
        std::fprintf(stderr, "%s[%s]: %.*s\n", subsystem.data(), category_.c_str(), static_cast<int>(message.size()),
                     message.data());
}

Log::Capture::Capture()
{
    capture.store(this);
}

Log::Capture::~Capture()
{
    capture.store(nullptr);
}

std::vector<Log::Line> Log::Capture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace ostrel
