#pragma once

// A key combination that the whole desktop hands to this process: a press over any
// application runs an action on the main thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace ostrel {

class GlobalHotKey {
public:
    // One press as the window system reported it.
    struct Press {
        // The window system's time of the press (0 when it has none). A window raised in
        // answer takes the keyboard only with a time at least this late.
        uint32_t time = 0;
    };
    using Action = std::function<void(const Press&)>;
    // Makes the hot key of the process, registered at once, running `action` per press.
    using Maker = std::function<std::unique_ptr<GlobalHotKey>(Action action)>;

    virtual ~GlobalHotKey() = default;
    // Whether the desktop gave the combination to this process; when not, presses never come.
    virtual bool isRegistered() const = 0;
    // Runs `changed` whenever isRegistered changes after construction: a desktop that hands
    // out the key over its bus answers later. A key whose answer is final never calls it.
    virtual void setOnChange(std::function<void()> changed) { static_cast<void>(changed); }
};

}  // namespace ostrel
