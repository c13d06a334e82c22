#include "ostrelkit/messagesdb/ChatDBSignal.h"

#include <exception>

namespace ostrel {

ChatDBSignal ChatDBSignal::current() { return readAt(MessagesAccess::chatDBURL()); }

ChatDBSignal ChatDBSignal::readAt(const std::filesystem::path& path, ChatDatabase::Sleep sleep)
{
    const MessagesAccess::AccessProbe probe = MessagesAccess::probeChatDB(path);
    if (probe != MessagesAccess::AccessProbe::ok)
        return {probe, std::nullopt};
    try {
        // No connection stays open between polls: this one closes when the read returns.
        ChatDatabase db(path, std::move(sleep));
        return {probe, db.messageWatermark()};
    } catch (const std::exception&) {
        // An unreadable file gives the same signal on every poll until its state changes.
        return {probe, std::nullopt};
    }
}

bool ChatDBSignal::waitForChange(SteadyClock::Duration every, const Read& read, const IsActive& isActive,
                                 std::stop_token stop, SteadyClock& clock)
{
    // The baseline is the first signal and is never replaced, so a change that happens
    // during the first interval is seen at the first poll.
    const ChatDBSignal baseline = read();
    if (stop.stop_requested())
        return false;
    for (;;) {
        clock.sleepUntil(clock.now() + every, stop);
        if (stop.stop_requested() || !isActive())
            return false;
        if (read() != baseline)
            return true;
        if (stop.stop_requested())
            return false;
    }
}

}  // namespace ostrel
