#pragma once

// A hot key that is pressed by calling `press`: what tests and pictures use in place of the
// desktop's.

#include "app/platform/hotkey/GlobalHotKey.h"

namespace ostrel {

class ManualHotKey final : public GlobalHotKey {
public:
    ManualHotKey(Action action, bool registered) : action_(std::move(action)), registered_(registered) {}

    bool isRegistered() const override { return registered_; }
    void setOnChange(std::function<void()> changed) override { changed_ = std::move(changed); }
    // Runs the action as a press would; nothing while not registered.
    void press(Press press = {});
    // The desktop's later answer, as one over its bus comes: reported when it changes.
    void answer(bool registered);

    // A maker of manual hot keys that remembers the last one made, for the caller to press.
    static Maker maker(ManualHotKey** made, bool registered = true);

private:
    Action action_;
    bool registered_;
    std::function<void()> changed_;
};

}  // namespace ostrel
