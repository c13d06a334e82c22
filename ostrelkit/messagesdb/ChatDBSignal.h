#pragma once

// What is watched while the database is missing or empty: readability and the newest row.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "ostrelkit/platform/SteadyClock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

namespace ostrel {

// What the application watches while it shows its screen for a missing or empty database:
// whether the file can be read and, when it can, its newest message row.
struct ChatDBSignal {
    MessagesAccess::AccessProbe probe = MessagesAccess::AccessProbe::noDatabase;
    // The message watermark; absent when the probe was not ok or the file could not be
    // opened or read.
    std::optional<int64_t> watermark;

    bool operator==(const ChatDBSignal&) const = default;

    using Read = std::function<ChatDBSignal()>;
    using IsActive = std::function<bool()>;

    // The signal of the database at chatDBURL.
    static ChatDBSignal current();
    // The signal of the database at `path`: probe, then open read-only, read the watermark
    // and close again. Every database error becomes an absent watermark. `sleep` takes the
    // database's retry pauses.
    static ChatDBSignal readAt(const std::filesystem::path& path, ChatDatabase::Sleep sleep = ChatDatabase::realSleep);

    // Reads a baseline, then every `every` reads again until a signal differs from the
    // baseline (true) or the wait is given up (false): a stop requested on `stop`, or
    // `isActive` answering false. Meant to run on its own thread (a std::jthread passes its
    // stop token): `read` and `isActive` are called on the calling thread, `isActive` only
    // after each sleep and before each read after the baseline. A stop cuts a sleep short
    // but never a read in progress. A change that is undone between two reads is not seen.
    // Never throws unless `read` or `isActive` does.
    static bool waitForChange(SteadyClock::Duration every, const Read& read, const IsActive& isActive,
                              std::stop_token stop, SteadyClock& clock = SteadyClock::system());
};

}  // namespace ostrel
